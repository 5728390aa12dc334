#pragma once

// What the tests of the two preset lists share: Berlin time, English formatting and texts, and
// how a row's subtitle reads.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/Sources/Components/PickerButton.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Base/TimeZone.hpp"

namespace Vorna::Testing {

class RecurrencePresetsTest : public testing::Test {
 protected:
  RecurrencePresetsTest() {
    Platform::TimeZone::setProcessDefault(Platform::TimeZone::fromIdentifier("Europe/Berlin"));
    Platform::Locale::setProcessDefault(Platform::Locale("en_US"));
    loadEnglishStrings();
  }
  ~RecurrencePresetsTest() override {
    Platform::StringCatalogue::clear();
    Platform::TimeZone::setProcessDefault(std::nullopt);
    Platform::Locale::setProcessDefault(std::nullopt);
  }
  // The row's subtitle as shown, "-" without one.
  static std::string subtitleOf(const PickerButton::Props& props) {
    return props.subtitle ? props.subtitle->localizedText().value_or("") : "-";
  }
};

}  // namespace Vorna::Testing
