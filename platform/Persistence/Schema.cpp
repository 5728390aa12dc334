/*
 * Finds record kinds by name and decides whether a schema can be stored. The check goes through
 * the kinds in order and throws at the first broken rule, so one call reports one problem. Within
 * a kind it settles the property names first, because the index and "id" checks after it look
 * properties up by name.
 */
#include "platform/Persistence/Schema.hpp"

#include <cctype>
#include <set>

#include <fmt/format.h>

#include "platform/Persistence/PersistenceError.hpp"

namespace Platform {
namespace {

// Accepts "_a1" but not "1a": a digit may stand anywhere except first.
bool isPlainIdentifier(std::string_view name) {
  if (name.empty()) return false;
  // The cctype functions are defined only for unsigned char values and EOF; a byte above 0x7F in a
  // signed char would be negative.
  const auto first = static_cast<unsigned char>(name.front());
  if (!(std::isalpha(first) || first == '_')) return false;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || u == '_')) return false;
  }
  return true;
}

[[noreturn]] void invalid(const std::string& what) {
  throw PersistenceError(PersistenceError::Kind::invalidRequest, what);
}

}  // namespace

const EntitySchema* Schema::entity(std::string_view name) const {
  for (const auto& candidate : entities) {
    if (candidate.name == name) return &candidate;
  }
  return nullptr;
}

void Schema::validate() const {
  // The views point into the names held by `entities`, which this const method leaves unchanged.
  std::set<std::string_view> entityNames;
  for (const auto& entity : entities) {
    if (!isPlainIdentifier(entity.name)) invalid(fmt::format("\"{}\" cannot name a record kind.", entity.name));
    if (!entityNames.insert(entity.name).second) invalid(fmt::format("The record kind {} is listed twice.", entity.name));
    std::set<std::string_view> propertyNames;
    for (const auto& property : entity.properties) {
      // "pk" passes the identifier test, so it has to be refused by name.
      if (!isPlainIdentifier(property.name) || property.name == "pk") {
        invalid(fmt::format("\"{}\" cannot name a property of {}.", property.name, entity.name));
      }
      if (!propertyNames.insert(property.name).second) {
        invalid(fmt::format("The property {} of {} is listed twice.", property.name, entity.name));
      }
    }
    for (const auto& index : entity.indexes) {
      if (index.empty()) invalid(fmt::format("An index of {} names no property.", entity.name));
      for (const auto& property : index) {
        if (!entity.indexOf(property)) invalid(fmt::format("An index of {} names an unknown property.", entity.name));
      }
    }
    // `!id` comes first in the condition, so the position is dereferenced only when "id" was
    // found.
    const auto id = entity.indexOf("id");
    if (!id || entity.properties[*id].type != PropertyType::text || entity.properties[*id].isOptional ||
        !entity.properties[*id].isUnique) {
      invalid(fmt::format("The record kind {} needs a unique, required text property \"id\".", entity.name));
    }
  }
}

}  // namespace Platform
