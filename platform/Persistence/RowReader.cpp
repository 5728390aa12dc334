/*
 * Reads a row's columns in step with the entity's properties, using property_ as the cursor for
 * both. Each fill first lets expect check the next property's type, then take or takeText moves
 * the cursor and tests for absence, and only then is the field written. A final call to finish
 * catches a reader that stopped early.
 */
#include "platform/Persistence/RowReader.hpp"

#include <sqlite3.h>

#include <string_view>

#include <fmt/format.h>

#include "platform/Persistence/ModelContainerImpl.hpp"

namespace Platform {

void RowReader::throwPastTheEnd() const {
  throw PersistenceError(PersistenceError::Kind::invalidRequest,
                         fmt::format("A record of {} reads more values than it has properties.", entity_.name));
}

void RowReader::throwOtherKind(const PropertySchema& property) const {
  throw PersistenceError(PersistenceError::Kind::invalidRequest,
                         fmt::format("The property {} of {} is read as a value of another kind.", property.name,
                                     entity_.name));
}

const PropertySchema& RowReader::expect(PropertyType type) const {
  // The bound is tested before indexing. This check leaves the cursor where it is, so take and
  // takeText rely on it having run first.
  if (property_ >= entity_.properties.size()) throwPastTheEnd();
  const auto& property = entity_.properties[property_];
  if (property.type != type) throwOtherKind(property);
  return property;
}

void RowReader::throwAbsent(const PropertySchema& property) const {
  throw PersistenceError(PersistenceError::Kind::invalidRequest,
                         fmt::format("The property {} of {} is absent in the store.", property.name, entity_.name));
}

int RowReader::take(const PropertySchema& property, bool required) {
  // With first_ at 2 and property_ at 3, this gives column 5 and leaves property_ at 4. An absent
  // value uses up its column too, so the next read stays aligned.
  const int column = first_ + static_cast<int>(property_++);
  // A required property's column is NOT NULL (the open checks the table against the schema), so
  // only an optional one is asked whether it holds a value; each question costs a call.
  if (property.isOptional && sqlite3_column_type(statement_, column) == SQLITE_NULL) {
    // Reached when a field that cannot be empty reads an optional property whose column is NULL.
    if (required) throwAbsent(property);
    return -1;
  }
  return column;
}

// A text column is absent exactly when the engine has no text for it, so its presence is known
// from the text itself without asking the statement once more.
const char* RowReader::takeText(const PropertySchema& property, bool required, std::size_t& size) {
  const int column = first_ + static_cast<int>(property_++);
  // The text belongs to the statement and lasts only until SQLite converts the column or steps,
  // resets or finalizes the statement, so callers copy or decode it at once.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  if (text == nullptr) {
    if (required) throwAbsent(property);
    return nullptr;
  }
  // The length is asked for after the text, because fetching the text may convert the value and
  // change its byte count.
  size = static_cast<std::size_t>(sqlite3_column_bytes(statement_, column));
  return text;
}

bool RowReader::fill(std::string& field, PropertyType type, bool required) {
  const auto& property = expect(type);
  std::size_t size = 0;
  const char* text = takeText(property, required, size);
  // The field is untouched on false; the read for std::optional passes a fresh value and resets
  // it.
  if (text == nullptr) return false;
  // Assigning by length keeps text that contains zero bytes whole.
  field.assign(text, size);
  return true;
}

bool RowReader::fill(std::int64_t& field, PropertyType type, bool required) {
  const auto& property = expect(type);
  const int column = take(property, required);
  if (column < 0) return false;
  field = sqlite3_column_int64(statement_, column);
  return true;
}

bool RowReader::fill(bool& field, PropertyType type, bool required) {
  const auto& property = expect(type);
  const int column = take(property, required);
  if (column < 0) return false;
  // Any nonzero integer reads as true, so a stored 2 gives the same result as 1.
  field = sqlite3_column_int64(statement_, column) != 0;
  return true;
}

bool RowReader::fill(Date& field, PropertyType type, bool required) {
  const auto& property = expect(type);
  const int column = take(property, required);
  if (column < 0) return false;
  field = Date(sqlite3_column_double(statement_, column));
  return true;
}

bool RowReader::fill(TextList& field, PropertyType type, bool required) {
  const auto& property = expect(type);
  std::size_t size = 0;
  const char* text = takeText(property, required, size);
  if (text == nullptr) return false;
  field = decodeTextList(std::string_view(text, size));
  return true;
}

bool RowReader::fill(TextBoolMap& field, PropertyType type, bool required) {
  const auto& property = expect(type);
  std::size_t size = 0;
  const char* text = takeText(property, required, size);
  if (text == nullptr) return false;
  field = decodeTextBoolMap(std::string_view(text, size));
  return true;
}

void RowReader::finish() const {
  // The count can only fall short here, since expect throws before the cursor passes the last
  // property. Three reads of five properties report "read 3 of its 5".
  if (property_ != entity_.properties.size()) {
    throw PersistenceError(PersistenceError::Kind::invalidRequest,
                           fmt::format("A record of {} read {} of its {} properties.", entity_.name, property_,
                                       entity_.properties.size()));
  }
}

}  // namespace Platform
