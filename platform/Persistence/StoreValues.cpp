// How property values travel to and from SQLite columns.

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include "platform/Persistence/ModelContainerImpl.hpp"

namespace Platform {
namespace {

std::string_view typeName(PropertyType type) {
  switch (type) {
    case PropertyType::text: return "text";
    case PropertyType::integer: return "an integer";
    case PropertyType::boolean: return "a Boolean";
    case PropertyType::date: return "a date";
    case PropertyType::textList: return "a list of texts";
    case PropertyType::textBoolMap: return "a map of texts to Booleans";
  }
  return "a value";
}

bool holdsType(const PropertyValue& value, PropertyType type) {
  switch (type) {
    case PropertyType::text: return std::holds_alternative<std::string>(value);
    case PropertyType::integer: return std::holds_alternative<std::int64_t>(value);
    case PropertyType::boolean: return std::holds_alternative<bool>(value);
    case PropertyType::date: return std::holds_alternative<Date>(value);
    case PropertyType::textList: return std::holds_alternative<TextList>(value);
    case PropertyType::textBoolMap: return std::holds_alternative<TextBoolMap>(value);
  }
  return false;
}

// Lists and maps are JSON text. Bytes that are not UTF-8 become U+FFFD rather than failing the
// write, which would lose the whole record.
std::string encodeJson(const nlohmann::json& json) {
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string quotedIdentifier(std::string_view name) { return fmt::format("\"{}\"", name); }

void checkValue(const EntitySchema& entity, const PropertySchema& property, const PropertyValue& value) {
  if (std::holds_alternative<std::monostate>(value)) {
    if (property.isOptional) return;
    throw PersistenceError(PersistenceError::Kind::invalidRequest,
                           fmt::format("The property {} of {} cannot be absent.", property.name, entity.name));
  }
  if (!holdsType(value, property.type)) {
    throw PersistenceError(PersistenceError::Kind::invalidRequest,
                           fmt::format("The property {} of {} holds {}.", property.name, entity.name,
                                       typeName(property.type)));
  }
}

void checkValues(const EntitySchema& entity, const RecordValues& values) {
  if (values.size() != entity.properties.size()) {
    throw PersistenceError(PersistenceError::Kind::invalidRequest,
                           fmt::format("A record of {} has {} values, not {}.", entity.name,
                                       entity.properties.size(), values.size()));
  }
  for (std::size_t i = 0; i < values.size(); ++i) checkValue(entity, entity.properties[i], values[i]);
}

void bindValue(SQLite::Statement& statement, int index, const PropertySchema& property, const PropertyValue& value) {
  (void)property;
  std::visit(
      [&](const auto& held) {
        using T = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          statement.bind(index);
        } else if constexpr (std::is_same_v<T, bool>) {
          statement.bind(index, held ? 1 : 0);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          statement.bind(index, static_cast<std::int64_t>(held));
        } else if constexpr (std::is_same_v<T, Date>) {
          statement.bind(index, held.timeIntervalSinceReferenceDate());
        } else if constexpr (std::is_same_v<T, std::string>) {
          statement.bind(index, held);
        } else if constexpr (std::is_same_v<T, TextList>) {
          statement.bind(index, encodeJson(nlohmann::json(held)));
        } else if constexpr (std::is_same_v<T, TextBoolMap>) {
          statement.bind(index, encodeJson(nlohmann::json(held)));
        }
      },
      value);
}

PropertyValue readValue(const SQLite::Column& column, const PropertySchema& property) {
  if (column.isNull()) return std::monostate{};
  switch (property.type) {
    case PropertyType::text: return column.getString();
    case PropertyType::integer: return static_cast<std::int64_t>(column.getInt64());
    case PropertyType::boolean: return column.getInt64() != 0;
    case PropertyType::date: return Date(column.getDouble());
    case PropertyType::textList: {
      const auto json = nlohmann::json::parse(column.getString(), nullptr, false);
      TextList list;
      if (json.is_array()) {
        for (const auto& element : json) {
          if (element.is_string()) list.push_back(element.get<std::string>());
        }
      }
      return list;
    }
    case PropertyType::textBoolMap: {
      const auto json = nlohmann::json::parse(column.getString(), nullptr, false);
      TextBoolMap map;
      if (json.is_object()) {
        for (const auto& [key, element] : json.items()) {
          if (element.is_boolean()) map.emplace(key, element.get<bool>());
        }
      }
      return map;
    }
  }
  return std::monostate{};
}

RecordValues readValues(SQLite::Statement& statement, const EntitySchema& entity, int first) {
  RecordValues values;
  values.reserve(entity.properties.size());
  for (std::size_t i = 0; i < entity.properties.size(); ++i) {
    values.push_back(readValue(statement.getColumn(first + static_cast<int>(i)), entity.properties[i]));
  }
  return values;
}

PersistenceError storageError(const SQLite::Exception& error, std::string_view what) {
  const int code = error.getErrorCode();
  if (error.getExtendedErrorCode() == SQLITE_CONSTRAINT_UNIQUE ||
      error.getExtendedErrorCode() == SQLITE_CONSTRAINT_PRIMARYKEY) {
    return PersistenceError(PersistenceError::Kind::duplicateID,
                            fmt::format("{}: another record of the kind has that id ({}).", what, error.what()));
  }
  if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) {
    return PersistenceError(PersistenceError::Kind::notAStore, fmt::format("{}: {}.", what, error.what()));
  }
  if (code == SQLITE_CANTOPEN || code == SQLITE_PERM || code == SQLITE_BUSY || code == SQLITE_LOCKED ||
      code == SQLITE_READONLY) {
    return PersistenceError(PersistenceError::Kind::cannotOpen, fmt::format("{}: {}.", what, error.what()));
  }
  return PersistenceError(PersistenceError::Kind::storage, fmt::format("{}: {}.", what, error.what()));
}

}  // namespace Platform
