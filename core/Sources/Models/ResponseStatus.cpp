/*
 * Converts an invitation answer to and from stored text, calendar numbers and picker positions,
 * and supplies its label, symbol and colour. Incoming values pass through one of the
 * `responseStatusFrom` functions, and the resulting enum value drives the display functions. The
 * functions keep no state of their own, though the colour depends on the palette current at the
 * call. Some conversions merge several inputs, so a round trip need not restore the original
 * number.
 */
#include "core/Sources/Models/ResponseStatus.hpp"


#include "core/Sources/DesignSystem/ColorManagerKey.hpp"
#include "platform/Base/StringCatalogue.hpp"

namespace ZelCore {

// The views point at string literals, so they stay valid for the whole run.
std::string_view rawValue(ResponseStatus status) {
  switch (status) {
    case ResponseStatus::none:
      return "none";
    case ResponseStatus::accepted:
      return "accepted";
    case ResponseStatus::tentative:
      return "tentative";
    case ResponseStatus::declined:
      return "declined";
    case ResponseStatus::needsAction:
      return "needsAction";
  }
  return "none";
}

std::optional<ResponseStatus> responseStatusFromRawValue(std::string_view text) {
  // Matching goes through rawValue, so the two directions cannot drift apart. A new status must
  // also join allResponseStatuses, or its text will not be found.
  for (const auto status : allResponseStatuses) {
    if (rawValue(status) == text) return status;
  }
  return std::nullopt;
}

ResponseStatus responseStatusFromGoogleStatus(std::optional<std::string_view> text) {
  if (!text || *text == "none") return ResponseStatus::none;
  return responseStatusFromRawValue(*text).value_or(ResponseStatus::none);
}

ResponseStatus responseStatusFromEventKitStatus(long long number) {
  // Seven known numbers fold into four answers, and eventKitStatus gives back one number per
  // answer: 5 is read as needsAction and written as 1, and 6 is read as accepted and written as 2.
  switch (number) {
    case 1:
    case 5:
    case 7:
      return ResponseStatus::needsAction;
    case 2:
    case 6:
      return ResponseStatus::accepted;
    case 3:
      return ResponseStatus::declined;
    case 4:
      return ResponseStatus::tentative;
    default:
      return ResponseStatus::none;
  }
}

int eventKitStatus(ResponseStatus status) {
  switch (status) {
    case ResponseStatus::none:
      return 0;
    case ResponseStatus::accepted:
      return 2;
    case ResponseStatus::tentative:
      return 4;
    case ResponseStatus::declined:
      return 3;
    case ResponseStatus::needsAction:
      return 1;
  }
  return 0;
}

ResponseStatus responseStatusFromIndex(long long index) {
  // needsAction has no position here, so no index yields it.
  switch (index) {
    case 1:
      return ResponseStatus::accepted;
    case 2:
      return ResponseStatus::tentative;
    case 3:
      return ResponseStatus::declined;
    default:
      return ResponseStatus::none;
  }
}

std::string label(ResponseStatus status) {
  switch (status) {
    case ResponseStatus::accepted:
      return Platform::localized("Accepted");
    case ResponseStatus::tentative:
      return Platform::localized("Maybe");
    case ResponseStatus::declined:
      return Platform::localized("Declined");
    case ResponseStatus::none:
    // An unanswered invitation reads the same as no status: both show the prompt to choose.
    case ResponseStatus::needsAction:
      break;
  }
  return Platform::localized("Set your status");
}

std::string_view iconName(ResponseStatus status) {
  switch (status) {
    case ResponseStatus::accepted:
      return "checkmark.circle.fill";
    case ResponseStatus::tentative:
      return "questionmark.circle.fill";
    case ResponseStatus::declined:
      return "xmark.circle.fill";
    case ResponseStatus::none:
    case ResponseStatus::needsAction:
      break;
  }
  return "circle.dashed";
}

Color color(ResponseStatus status) {
  // Read at the moment of use, so a palette swapped in by the dependencies is followed.
  const ColorManager palette = currentColorManager();
  switch (status) {
    case ResponseStatus::accepted:
      return Color::fromHex(palette.green);
    case ResponseStatus::tentative:
      return Color::fromHex(palette.yellow);
    case ResponseStatus::declined:
      return Color::fromHex(palette.red);
    case ResponseStatus::none:
    case ResponseStatus::needsAction:
      break;
  }
  return Color::fromHex(palette.gray);
}

}  // namespace ZelCore
