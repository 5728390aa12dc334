#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/Persistence/EntitySchema.hpp"
#include "platform/Persistence/PropertyValue.hpp"

struct sqlite3_stmt;

namespace Platform {

// One fetched row, read column by column straight into a record's fields, in the order of its
// entity's properties. A record class that offers
//   static T fromStoredRow(RowReader& row);
// is fetched this way, without building the list of values first; it reads every property once,
// in order:
//   static Note fromStoredRow(Platform::RowReader& row) {
//     Note note;
//     row(note.id, note.title, note.due);  // std::string, std::string, std::optional<Date>
//     return note;
//   }
// Each read checks the field against its property (kind, presence) and throws invalidRequest on a
// mismatch, so a reader that falls out of step with the schema fails loudly instead of filling the
// wrong fields. Values read this way equal those `fromPersistentValues` would receive.
class RowReader {
 public:
  RowReader(sqlite3_stmt* statement, const EntitySchema& entity, int firstColumn)
      : statement_(statement), entity_(entity), first_(firstColumn) {}
  RowReader(const RowReader&) = delete;
  RowReader& operator=(const RowReader&) = delete;

  void read(std::string& field);
  void read(std::int64_t& field);
  void read(bool& field);
  void read(Date& field);
  void read(TextList& field);
  void read(TextBoolMap& field);
  template <class T>
  void read(std::optional<T>& field) {
    if (nextIsNull()) {
      skipAbsent(kindOf<T>());
      field.reset();
      return;
    }
    read(field.emplace());
  }

  template <class... Fields>
  void operator()(Fields&... fields) {
    (read(fields), ...);
  }

  // Throws invalidRequest unless every property of the entity was read.
  void finish() const;

 private:
  // The next property, checked to be of that kind and present; its column index.
  const PropertySchema& expect(PropertyType type) const;
  int take(PropertyType type);
  bool nextIsNull() const;
  void skipAbsent(PropertyType type);

  template <class T>
  static constexpr PropertyType kindOf() {
    if constexpr (std::is_same_v<T, std::string>) return PropertyType::text;
    else if constexpr (std::is_same_v<T, std::int64_t>) return PropertyType::integer;
    else if constexpr (std::is_same_v<T, bool>) return PropertyType::boolean;
    else if constexpr (std::is_same_v<T, Date>) return PropertyType::date;
    else if constexpr (std::is_same_v<T, TextList>) return PropertyType::textList;
    else return PropertyType::textBoolMap;
  }

  sqlite3_stmt* statement_;
  const EntitySchema& entity_;
  int first_;
  std::size_t property_ = 0;
};

// A record class that reads its fetched rows itself.
template <class T>
concept ReadsStoredRows = requires(RowReader& row) {
  { T::fromStoredRow(row) } -> std::same_as<T>;
};

}  // namespace Platform
