#pragma once

// Names of types, members and enum cases, read at compile time from the compiler's own spelling of
// a function signature. This is the one place that knows g++'s __PRETTY_FUNCTION__ format; the
// static_asserts at the end pin it, so a compiler change breaks the build rather than the names.

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Platform {

// A string usable as a template argument: Tag<"commitPendingCompletion">.
template <std::size_t N>
struct FixedString {
  char data[N]{};
  constexpr FixedString(const char (&text)[N]) {  // NOLINT: implicit by design
    for (std::size_t i = 0; i < N; ++i) {
      data[i] = text[i];
    }
  }
  constexpr std::string_view view() const { return {data, N - 1}; }
};

namespace detail {

// The text after "Marker = " up to the next ';' or ']' at bracket depth 0.
consteval std::string_view signatureArgument(std::string_view signature, std::string_view marker) {
  const std::size_t start = signature.find(marker) + marker.size();
  int depth = 0;
  std::size_t end = start;
  for (; end < signature.size(); ++end) {
    const char c = signature[end];
    if (c == '<' || c == '(' || c == '[') {
      ++depth;
    } else if (c == '>' || c == ')') {
      --depth;
    } else if (c == ']') {
      if (depth == 0) {
        break;
      }
      --depth;
    } else if (c == ';' && depth == 0) {
      break;
    }
  }
  return signature.substr(start, end - start);
}

// "A::B<C::D>::E" -> "E": the last component outside template arguments.
consteval std::string_view lastComponent(std::string_view name) {
  int depth = 0;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '<' || c == '(') {
      ++depth;
    } else if (c == '>' || c == ')') {
      --depth;
    } else if (c == ':' && depth == 0 && i + 1 < name.size() && name[i + 1] == ':') {
      begin = i + 2;
    }
  }
  return name.substr(begin);
}

template <class T>
consteval std::string_view rawTypeName() {
  return signatureArgument(__PRETTY_FUNCTION__, "T = ");
}

template <auto V>
consteval std::string_view rawValueName() {
  return signatureArgument(__PRETTY_FUNCTION__, "V = ");
}

template <std::string_view const& Text, bool LowerFirst>
struct StoredName {
  static constexpr auto chars = [] {
    std::array<char, Text.size() + 1> out{};
    for (std::size_t i = 0; i < Text.size(); ++i) {
      out[i] = Text[i];
    }
    if (LowerFirst && !Text.empty() && out[0] >= 'A' && out[0] <= 'Z') {
      out[0] = static_cast<char>(out[0] - 'A' + 'a');
    }
    return out;
  }();
  static constexpr std::string_view value{chars.data(), Text.size()};
};

template <class T>
inline constexpr std::string_view shortTypeNameText = lastComponent(rawTypeName<T>());

}  // namespace detail

// "Platform::Tests::SearchFeature::QueryChanged".
template <class T>
consteval std::string_view typeName() {
  return detail::rawTypeName<T>();
}

// "QueryChanged".
template <class T>
consteval std::string_view shortTypeName() {
  return detail::shortTypeNameText<T>;
}

// "queryChanged": the struct's name with its first letter lowered.
template <class T>
consteval std::string_view loweredTypeName() {
  return detail::StoredName<detail::shortTypeNameText<T>, true>::value;
}

// The name of a data member from its pointer: memberName<&State::query>() == "query".
template <auto Member>
consteval std::string_view memberName() {
  static_assert(std::is_member_object_pointer_v<decltype(Member)>);
  return detail::lastComponent(detail::rawValueName<Member>());
}

// The case name of an enumerator, or empty for a value that names no enumerator.
template <auto V>
consteval std::string_view enumeratorName() {
  constexpr std::string_view raw = detail::rawValueName<V>();
  if (raw.empty() || raw[0] == '(') {  // g++ spells a value without a name as "(Type)3"
    return {};
  }
  return detail::lastComponent(raw);
}

namespace detail {
template <class E, std::size_t... I>
constexpr std::array<std::string_view, sizeof...(I)> enumeratorTable(std::index_sequence<I...>) {
  return {enumeratorName<static_cast<E>(I)>()...};
}
template <class E>
inline constexpr auto enumeratorNames = enumeratorTable<E>(std::make_index_sequence<64>{});
}  // namespace detail

// The name of an enum value among the first 64 values; empty for others.
template <class E>
  requires std::is_enum_v<E>
constexpr std::string_view enumCaseName(E value) {
  const auto index = static_cast<std::underlying_type_t<E>>(value);
  if (index < 0 || static_cast<std::size_t>(index) >= detail::enumeratorNames<E>.size()) {
    return {};
  }
  return detail::enumeratorNames<E>[static_cast<std::size_t>(index)];
}

namespace detail::pin {
struct Probe {
  int field = 0;
};
enum class Colour { red, green };
static_assert(shortTypeName<Probe>() == "Probe");
static_assert(loweredTypeName<Probe>() == "probe");
static_assert(memberName<&Probe::field>() == "field");
static_assert(enumeratorName<Colour::green>() == "green");
static_assert(enumeratorName<static_cast<Colour>(7)>().empty());
}  // namespace detail::pin

}  // namespace Platform
