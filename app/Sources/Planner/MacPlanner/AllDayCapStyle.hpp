#pragma once

namespace Vorna {

// The shape of one end of an all-day bar: square where the item goes on past the laid-out range.
enum class AllDayCapStyle { square, round };

// Both ends of a bar and whether it carries its title.
struct AllDayCaps {
  AllDayCapStyle leading = AllDayCapStyle::square;
  AllDayCapStyle trailing = AllDayCapStyle::square;
  bool showsTitle = false;

  bool operator==(const AllDayCaps&) const = default;
};

}  // namespace Vorna
