#pragma once

#include "ClanktideCore/Model/Catalog/BotKind.hpp"

namespace clanktide {

// What the match scene tells the sound about one machine each displayed frame.
struct MachineVoice {
    BotKind kind;
    // Position across the arena: ((x / max(world width, 1)) · 2 − 1) · 0.82, clamped to ±0.82.
    float pan = 0;
    float throttle = 0; // |drive throttle|, at most 1
    float speed = 0;    // body speed / 320, at most 1.45
    float turn = 0;     // |drive angular velocity| / 6.5, at most 1
    // Attack charge × the weapon's wear rate (from hit points and XP SLOW), × 0.85 more once the
    // primary's dose reached 36; 0 once the primary has failed. The wedge's lip never fails and
    // takes the wear rate but not the 0.85.
    float spin = 0;
    bool stroke = false; // a weapon stroke is under way (false once the primary failed, save the wedge)
    bool jet = false;    // the flame is firing

    friend bool operator==(const MachineVoice&, const MachineVoice&) = default;
};

} // namespace clanktide
