#pragma once

#include "ClanktideCore/Match/HeadlessMatch.hpp"
#include "ClanktideCore/Model/Hazards/SplitMix64.hpp"

#include <cstdint>
#include <set>

namespace clanktide {

// A scripted player: called before each frame, it plays through the scene's input handlers only.
class Pilot {
public:
    virtual ~Pilot() = default;
    virtual void fly(HeadlessMatch& match) = 0;

protected:
    void hold(HeadlessMatch& match, std::uint16_t key);
    void letGo(HeadlessMatch& match, std::uint16_t key);
    bool holding(std::uint16_t key) const { return held_.contains(key); }

private:
    std::set<std::uint16_t> held_;
};

// Drives at the rival: W held, the weapon latched once the fight runs (and again after a heavy hit
// released it), the mouse on the rival,
// the special fired whenever it is ready, boost in bursts.
class ChasePilot : public Pilot {
public:
    explicit ChasePilot(std::uint64_t seed = 1) : random_{seed} {}
    void fly(HeadlessMatch& match) override;

private:
    SplitMix64 random_;
    std::uint64_t roundLatched_ = 0;
    int boostFrames_ = 0;
    int restFrames_ = 0;
};

// Random presses and releases of every bound key, pauses and resumes, machine swaps, clicks and
// mouse moves, mixed with stretches of chasing; deterministic from its seed.
class MonkeyPilot : public Pilot {
public:
    explicit MonkeyPilot(std::uint64_t seed) : random_{seed}, chase_(seed ^ 0x5bd1e995u) {}
    void fly(HeadlessMatch& match) override;

private:
    SplitMix64 random_;
    ChasePilot chase_;
    int chaseFrames_ = 0;
};

} // namespace clanktide
