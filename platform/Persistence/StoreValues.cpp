// How property values travel to and from SQLite columns.

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include "platform/Persistence/ModelContainerImpl.hpp"

namespace Platform {
namespace {

// Wording for checkValue's message, article included. The return after the switch covers a value
// outside the enumeration.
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

// The held alternative must match exactly, with no conversion: an integer 1 is refused for a
// Boolean property. An absent value matches no type, so checkValue deals with absence before
// asking here.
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

// The compact form the store writes, ["a","b"], with nothing but plain ASCII in its texts: read
// without the JSON parser. Anything else (escapes, other bytes, spacing) is left to it.
bool decodePlainTextList(std::string_view text, TextList& out) {
  if (text == "[]") return true;
  // The shortest list that is not empty is [""], four bytes long.
  if (text.size() < 4 || text.front() != '[' || text.back() != ']') return false;
  std::size_t at = 1;
  while (true) {
    // `at` is in range at every pass: it starts at 1 in a text of four bytes or more, and the
    // comma branch checks it before looping.
    if (text[at] != '"') return false;
    const std::size_t begin = ++at;
    while (at < text.size() && text[at] != '"') {
      const auto c = static_cast<unsigned char>(text[at]);
      if (c < 0x20 || c > 0x7E || c == '\\') return false;
      ++at;
    }
    // Stops both a text without a closing quote and one that ends right at it, so the byte after
    // the quote can be read below.
    if (at + 1 >= text.size()) return false;
    out.emplace_back(text.substr(begin, at - begin));
    ++at;
    // The bracket must be the last byte; ["a"]] returns false here and goes to the JSON parser.
    if (text[at] == ']') return at + 1 == text.size();
    // Steps over the comma to the next opening quote: in ["a","b"] the comma is at 4 and `at`
    // becomes 5.
    if (text[at] != ',' || ++at >= text.size()) return false;
  }
}

// A text the compact form holds as it is: printable ASCII without quote or backslash, which the
// JSON writer copies unchanged.
bool isPlainText(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7E || c == '"' || c == '\\') return false;
  }
  return true;
}

}  // namespace

std::string encodeTextList(const TextList& list) {
  // Two bytes for the brackets, then two quotes and a comma for each text. The last text has no
  // comma, so ["a","b"] reserves 10 bytes and fills 9.
  std::size_t size = 2;
  for (const auto& text : list) {
    // A single text that needs escaping sends the whole list through the JSON writer;
    // decodeTextList reads either form.
    if (!isPlainText(text)) return encodeJson(nlohmann::json(list));
    size += text.size() + 3;
  }
  std::string encoded;
  encoded.reserve(size);
  encoded += '[';
  for (const auto& text : list) {
    // Anything beyond the opening bracket means a text has been written, so a comma is due.
    if (encoded.size() > 1) encoded += ',';
    encoded += '"';
    encoded += text;
    encoded += '"';
  }
  encoded += ']';
  return encoded;
}

TextList decodeTextList(std::string_view text) {
  TextList list;
  if (decodePlainTextList(text, list)) return list;
  // The quick reader may have added texts before it gave up; without this they would appear twice.
  list.clear();
  // With exceptions turned off, malformed text yields a discarded value that is no array, and the
  // result is an empty list. Elements that are not strings are skipped.
  const auto json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (json.is_array()) {
    for (const auto& element : json) {
      if (element.is_string()) list.push_back(element.get<std::string>());
    }
  }
  return list;
}

// Parses without exceptions like decodeTextList: text that is no JSON object gives an empty map,
// and {"a":true,"b":1} gives only "a".
TextBoolMap decodeTextBoolMap(std::string_view text) {
  const auto json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  TextBoolMap map;
  if (json.is_object()) {
    for (const auto& [key, element] : json.items()) {
      if (element.is_boolean()) map.emplace(key, element.get<bool>());
    }
  }
  return map;
}

// Quoting lets an SQL keyword such as order serve as a name. The name is copied as it stands, so
// it must hold no double quote; the names Schema::validate accepts hold none.
std::string quotedIdentifier(std::string_view name) {
  std::string quoted;
  quoted.reserve(name.size() + 2);
  quoted += '"';
  quoted += name;
  quoted += '"';
  return quoted;
}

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

// Values are matched to properties by position, so the counts are compared before any indexing.
void checkValues(const EntitySchema& entity, const RecordValues& values) {
  if (values.size() != entity.properties.size()) {
    throw PersistenceError(PersistenceError::Kind::invalidRequest,
                           fmt::format("A record of {} has {} values, not {}.", entity.name,
                                       entity.properties.size(), values.size()));
  }
  for (std::size_t i = 0; i < values.size(); ++i) checkValue(entity, entity.properties[i], values[i]);
}

namespace {

// Hands a value to `bind` in the form its column keeps: NULL, an integer, a REAL or text.
template <class Bind>
void bindAs(const PropertyValue& value, Bind&& bind) {
  // Calls `bind` once, with one of four types: monostate, int64, double or string. A callback has
  // to accept all four. Encoded lists and maps are temporaries that last only for that call.
  std::visit(
      [&](const auto& held) {
        using T = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          bind(held);
        } else if constexpr (std::is_same_v<T, bool>) {
          // SQLite has no Boolean storage class; readValue turns any integer but 0 back into true.
          bind(std::int64_t{held ? 1 : 0});
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          bind(held);
        } else if constexpr (std::is_same_v<T, Date>) {
          bind(held.timeIntervalSinceReferenceDate());
        } else if constexpr (std::is_same_v<T, std::string>) {
          bind(held);
        } else if constexpr (std::is_same_v<T, TextList>) {
          bind(encodeTextList(held));
        } else {
          bind(encodeJson(nlohmann::json(held)));
        }
      },
      value);
}

}  // namespace

// The value's own type decides the column form and `property` is not consulted, so a mismatch is
// caught only if checkValue ran earlier.
void bindValue(SQLite::Statement& statement, int index, const PropertySchema& property, const PropertyValue& value) {
  (void)property;
  bindAs(value, [&](const auto& held) {
    using T = std::decay_t<decltype(held)>;
    if constexpr (std::is_same_v<T, std::monostate>) {
      // Binding an index without a value binds NULL.
      statement.bind(index);
    } else {
      statement.bind(index, held);
    }
  });
}

// A plain text is bound without a copy, so `value` must stay alive and unchanged until the
// statement has run and the parameter is bound anew or cleared. Other kinds go through bindValue,
// since an encoded list or map would be gone before the statement runs.
void bindValueInPlace(SQLite::Statement& statement, int index, const PropertySchema& property, const PropertyValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) {
    statement.bindNoCopy(index, *text);
    return;
  }
  bindValue(statement, index, property, value);
}

// Resets the statement without finalizing it, so it can be run again; its bindings stay. The
// result is ignored because it only repeats a failure that step() has already thrown.
RawStatementUse::~RawStatementUse() { sqlite3_reset(statement_); }

// True while there is a row to read, false once the statement is done; any other result, a busy
// database included, throws.
bool RawStatementUse::step() {
  const int result = sqlite3_step(statement_);
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  throw SQLite::Exception(sqlite3_db_handle(statement_), result);
}

void RawStatementUse::bind(int index, std::int64_t value) {
  const int result = sqlite3_bind_int64(statement_, index, value);
  if (result != SQLITE_OK) throw SQLite::Exception(sqlite3_db_handle(statement_), result);
}

void RawStatementUse::bind(int index, const PropertyValue& value) {
  // Set inside the callback and checked after bindAs, which returns nothing itself.
  int result = SQLITE_OK;
  bindAs(value, [&](const auto& held) {
    using T = std::decay_t<decltype(held)>;
    if constexpr (std::is_same_v<T, std::monostate>) {
      result = sqlite3_bind_null(statement_, index);
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
      result = sqlite3_bind_int64(statement_, index, held);
    } else if constexpr (std::is_same_v<T, double>) {
      result = sqlite3_bind_double(statement_, index, held);
    } else {
      // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, which encoded lists and maps
      // need because their strings end with the callback.
      result = sqlite3_bind_text(statement_, index, held.data(), static_cast<int>(held.size()), SQLITE_TRANSIENT);
    }
  });
  if (result != SQLITE_OK) throw SQLite::Exception(sqlite3_db_handle(statement_), result);
}

PropertyValue readValue(const SQLite::Column& column, const PropertySchema& property) {
  // Tested before the type, because SQLite reads NULL as 0 or as empty text and an absent value
  // would turn into a real one.
  if (column.isNull()) return std::monostate{};
  switch (property.type) {
    case PropertyType::text: return column.getString();
    case PropertyType::integer: return static_cast<std::int64_t>(column.getInt64());
    case PropertyType::boolean: return column.getInt64() != 0;
    case PropertyType::date: return Date(column.getDouble());
    case PropertyType::textList: return decodeTextList(column.getString());
    case PropertyType::textBoolMap: return decodeTextBoolMap(column.getString());
  }
  return std::monostate{};
}

// `first` is the column of the first property, and the others must follow in schema order: with
// `first` 1, the third property is read from column 3.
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
  // Only the extended code tells a repeated key from other constraint failures, such as NOT NULL,
  // which end up as `storage` below.
  if (error.getExtendedErrorCode() == SQLITE_CONSTRAINT_UNIQUE ||
      error.getExtendedErrorCode() == SQLITE_CONSTRAINT_PRIMARYKEY) {
    return PersistenceError(PersistenceError::Kind::duplicateID,
                            fmt::format("{}: another record of the kind has that id ({}).", what, error.what()));
  }
  if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) {
    return PersistenceError(PersistenceError::Kind::notAStore, fmt::format("{}: {}.", what, error.what()));
  }
  // Judged by code alone, so a lock met during a later read or write is reported as cannotOpen
  // too.
  if (code == SQLITE_CANTOPEN || code == SQLITE_PERM || code == SQLITE_BUSY || code == SQLITE_LOCKED ||
      code == SQLITE_READONLY) {
    return PersistenceError(PersistenceError::Kind::cannotOpen, fmt::format("{}: {}.", what, error.what()));
  }
  return PersistenceError(PersistenceError::Kind::storage, fmt::format("{}: {}.", what, error.what()));
}

}  // namespace Platform
