#pragma once

namespace clanktide {

// The family in which impact effects draw a machine's weapon.
enum class WeaponKind { bar, drum, disk, hammer, wedge };

} // namespace clanktide
