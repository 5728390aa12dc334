/*
 * Checks the colour palettes of a reply and turns them into maps on request. decode() checks the
 * whole document before storing it; calendar() and event() then build a fresh map at each call, so
 * a caller that looks up many colours does well to keep the result.
 */
#include "platform/GoogleApi/Colors.hpp"

#include "platform/GoogleApi/JsonMembers.hpp"

namespace Platform::GoogleApi {
namespace {

void checkPalette(const Json& palette) {
  // The keys are colour ids, which are data, so the palette's own keys are walked instead of a
  // fixed list.
  for (const auto& [id, definition] : palette.items()) {
    JsonMembers::checkNested(palette, id, [](const Json& entry) {
      JsonMembers::checkText(entry, "background");
      JsonMembers::checkText(entry, "foreground");
    });
  }
}

std::map<std::string, ColorDefinition> paletteOf(const Json& json, std::string_view key) {
  std::map<std::string, ColorDefinition> result;
  const Json* palette = JsonMembers::object(json, key);
  if (palette == nullptr)
    return result;
  // The map orders ids as text: "10" comes before "2".
  for (const auto& [id, definition] : palette->items()) {
    if (!definition.is_object())
      continue;  // null
    // A definition with only one of the two colours still gets its entry, with the other left
    // empty.
    result[id] = {JsonMembers::text(definition, "background").value_or(""),
                  JsonMembers::text(definition, "foreground").value_or("")};
  }
  return result;
}

}  // namespace

void Colors::check(const Json& json) {
  requireObject(json, "colors");
  JsonMembers::checkKind(json, "calendar#colors");
  JsonMembers::checkInstant(json, "updated");
  JsonMembers::checkNested(json, "calendar", checkPalette);
  JsonMembers::checkNested(json, "event", checkPalette);
}

Colors Colors::decode(Json json) {
  check(json);
  return Colors(std::move(json));
}

std::optional<Date> Colors::updated() const {
  return JsonMembers::instant(json_, "updated");
}
std::map<std::string, ColorDefinition> Colors::calendar() const {
  return paletteOf(json_, "calendar");
}
std::map<std::string, ColorDefinition> Colors::event() const {
  return paletteOf(json_, "event");
}

}  // namespace Platform::GoogleApi
