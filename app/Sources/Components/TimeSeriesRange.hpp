#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace Vorna {

// The span a chart series covers. Inside the chart it decides only where bucket separators go.
enum class TimeSeriesRange { day, week, month, year };

inline constexpr std::array<TimeSeriesRange, 4> allTimeSeriesRanges{TimeSeriesRange::day, TimeSeriesRange::week,
                                                                    TimeSeriesRange::month, TimeSeriesRange::year};

std::string_view rawValue(TimeSeriesRange range);
std::optional<TimeSeriesRange> timeSeriesRange(std::string_view raw);

}  // namespace Vorna
