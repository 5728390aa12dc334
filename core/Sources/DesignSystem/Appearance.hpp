#pragma once

namespace ZelCore {

// Which of its two looks an appearance-dependent colour shows.
enum class Appearance { light, dark };

}  // namespace ZelCore
