#include "platform/Persistence/RowReader.hpp"

#include <sqlite3.h>

#include <string_view>

#include <fmt/format.h>

#include "platform/Persistence/ModelContainerImpl.hpp"

namespace Platform {

const PropertySchema& RowReader::expect(PropertyType type) const {
  if (property_ >= entity_.properties.size()) {
    throw PersistenceError(PersistenceError::Kind::invalidRequest,
                           fmt::format("A record of {} reads more values than it has properties.", entity_.name));
  }
  const auto& property = entity_.properties[property_];
  if (property.type != type) {
    throw PersistenceError(PersistenceError::Kind::invalidRequest,
                           fmt::format("The property {} of {} is read as a value of another kind.", property.name,
                                       entity_.name));
  }
  return property;
}

namespace {

[[noreturn]] void throwAbsent(const PropertySchema& property, const EntitySchema& entity) {
  throw PersistenceError(PersistenceError::Kind::invalidRequest,
                         fmt::format("The property {} of {} is absent in the store.", property.name, entity.name));
}

// A text column is absent exactly when the engine has no text for it, so its presence is known
// from the text itself without asking the statement once more (each question takes its lock).
std::string_view presentText(sqlite3_stmt* statement, int column, const PropertySchema& property,
                             const EntitySchema& entity) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  if (text == nullptr) throwAbsent(property, entity);
  return {text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
}

}  // namespace

int RowReader::take(PropertyType type) {
  const auto& property = expect(type);
  const int column = first_ + static_cast<int>(property_);
  if (sqlite3_column_type(statement_, column) == SQLITE_NULL) throwAbsent(property, entity_);
  ++property_;
  return column;
}

bool RowReader::nextIsNull() const {
  return property_ < entity_.properties.size() &&
         sqlite3_column_type(statement_, first_ + static_cast<int>(property_)) == SQLITE_NULL;
}

void RowReader::skipAbsent(PropertyType type) {
  expect(type);
  ++property_;
}

void RowReader::read(std::string& field) {
  const auto& property = expect(PropertyType::text);
  field.assign(presentText(statement_, first_ + static_cast<int>(property_++), property, entity_));
}

void RowReader::read(std::int64_t& field) {
  field = sqlite3_column_int64(statement_, take(PropertyType::integer));
}

void RowReader::read(bool& field) { field = sqlite3_column_int64(statement_, take(PropertyType::boolean)) != 0; }

void RowReader::read(Date& field) { field = Date(sqlite3_column_double(statement_, take(PropertyType::date))); }

void RowReader::read(TextList& field) {
  const auto& property = expect(PropertyType::textList);
  field = decodeTextList(presentText(statement_, first_ + static_cast<int>(property_++), property, entity_));
}

void RowReader::read(TextBoolMap& field) {
  const auto& property = expect(PropertyType::textBoolMap);
  field = decodeTextBoolMap(presentText(statement_, first_ + static_cast<int>(property_++), property, entity_));
}

void RowReader::finish() const {
  if (property_ != entity_.properties.size()) {
    throw PersistenceError(PersistenceError::Kind::invalidRequest,
                           fmt::format("A record of {} read {} of its {} properties.", entity_.name, property_,
                                       entity_.properties.size()));
  }
}

}  // namespace Platform
