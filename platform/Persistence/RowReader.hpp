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

  void read(std::string& field) { fill(field, PropertyType::text, true); }
  void read(std::int64_t& field) { fill(field, PropertyType::integer, true); }
  void read(bool& field) { fill(field, PropertyType::boolean, true); }
  void read(Date& field) { fill(field, PropertyType::date, true); }
  void read(TextList& field) { fill(field, PropertyType::textList, true); }
  void read(TextBoolMap& field) { fill(field, PropertyType::textBoolMap, true); }
  template <class T>
  void read(std::optional<T>& field) {
    if (!fill(field.emplace(), kindOf<T>(), false)) field.reset();
  }

  template <class... Fields>
  void operator()(Fields&... fields) {
    (read(fields), ...);
  }

  // Throws invalidRequest unless every property of the entity was read.
  void finish() const;

 private:
  // The next property, checked to be of that kind.
  const PropertySchema& expect(PropertyType type) const;
  // Reads the next column, checked to be of `type`, into `field` and moves past it; false when it
  // is absent, which throws invalidRequest when the field must hold a value.
  bool fill(std::string& field, PropertyType type, bool required);
  bool fill(std::int64_t& field, PropertyType type, bool required);
  bool fill(bool& field, PropertyType type, bool required);
  bool fill(Date& field, PropertyType type, bool required);
  bool fill(TextList& field, PropertyType type, bool required);
  bool fill(TextBoolMap& field, PropertyType type, bool required);
  // The next column, moved past; -1 when it is absent and may be.
  int take(const PropertySchema& property, bool required);
  const char* takeText(const PropertySchema& property, bool required, std::size_t& size);
  [[noreturn]] void throwAbsent(const PropertySchema& property) const;
  [[noreturn]] void throwPastTheEnd() const;
  [[noreturn]] void throwOtherKind(const PropertySchema& property) const;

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
