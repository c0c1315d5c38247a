#pragma once

namespace clanktide {

// A machine's vertical toss: a one-dimensional ballistic state, stepped in closed form so a
// landing inside a step is exact.
struct ScalarFlight {
    // The tip rise of the flip plate fully lifted: 22·√(1 − 0.72²).
    static constexpr double maximumTipRise = 15.267429384149777;
    // Makes the highest toss last exactly one second.
    static constexpr double designGravity = 8 * maximumTipRise;

    double height = 0;
    double verticalVelocity = 0;
    double gravity = designGravity;

    bool airborne() const { return height > 0 || verticalVelocity > 0; }

    // Steps the toss by `dt` and returns the part of the step spent on the ground (0 while still
    // in the air). A step that is not positive and finite changes nothing and returns itself when
    // not negative, else 0.
    double advance(double dt);

    // Throws the grounded machine so it peaks at scale × min(tipRise, maximumTipRise). Ignored while
    // airborne or unless both arguments are positive.
    void launch(double tipRise, double scale);

    friend bool operator==(const ScalarFlight&, const ScalarFlight&) = default;
};

} // namespace clanktide
