#pragma once

namespace clanktide {

// Whether the player asked for less motion on screen: nothing spins, shimmers or streaks for
// show. One value for the whole process, false unless set; the environment variable
// CLANKTIDE_REDUCE_MOTION ("1" or "0") decides it at start and then outranks the desktop's
// preference. Reading it is a load of one flag. Main thread only.
class MotionSettings {
public:
    static bool reduceMotion() { return value(); }
    // Sets the value outright (tests, a menu).
    static void setReduceMotion(bool reduce) { value() = reduce; }
    // The desktop's animation preference, read once by the application: taken unless the
    // environment variable decided.
    static void adoptSystemPreference(bool reduce);
    // Whether CLANKTIDE_REDUCE_MOTION held "1" or "0" at start.
    static bool decidedByEnvironment();

private:
    static bool& value();
};

} // namespace clanktide
