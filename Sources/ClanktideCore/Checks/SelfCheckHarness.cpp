/*
 * Builds matches without a view and drives them by hand, with synthetic keys sent straight to the
 * scene. Time moves in one of two ways: a frame steps the scene and then resolves contacts, while
 * the specials clock adds to the match time and updates the specials alone. Scenarios mix both on
 * one match, so state left by one call carries into the next.
 */
#include "ClanktideCore/Checks/SelfCheckHarness.hpp"

#include "ClanktideCore/Match/ArenaScene.hpp"
#include "ClanktideCore/Match/SpecialGear.hpp"
#include "ClanktideCore/Match/WeaponCycle.hpp"

#include <cmath>

namespace clanktide::SelfCheckHarness {

std::unique_ptr<HeadlessMatch> scene(platform::geometry::Size size, std::optional<std::uint64_t> floorSawSeed)
{
    HeadlessMatch::Options options;
    options.viewSize = size;
    options.seed = matchSeed;
    options.worldOnly = true;
    options.floorSawSeed = floorSawSeed;
    return std::make_unique<HeadlessMatch>(options);
}

void frameStep(Match& m, double dt)
{
    const MatchState::Progress& match = m.state.match;
    // A paused or unstarted match gets no contact resolve either. A dt of 0 still passes, which
    // gives a resolve without time.
    if (!match.started || m.scene.isPaused() || match.pausedMatch) return;
    m.scene.step(dt);
    // A real frame has no second resolve; the self-check's frame stands for one without a physics
    // world, whose contacts are then found at the final positions.
    resolveAfterPhysics(m);
}

platform::shell::KeyEvent key(std::uint16_t code, std::string characters,
                              platform::shell::ModifierFlags modifiers)
{
    platform::shell::KeyEvent event;
    event.keyCode = code;
    event.characters = std::move(characters);
    event.modifierFlags = modifiers;
    event.isRepeat = false;
    event.timestamp = 0;
    return event;
}

void press(Match& m, std::uint16_t code, std::string characters, platform::shell::ModifierFlags modifiers)
{
    m.scene.handleKeyDown(key(code, std::move(characters), modifiers));
}

void release(Match& m, std::uint16_t code, std::string characters, platform::shell::ModifierFlags modifiers)
{
    m.scene.handleKeyUp(key(code, std::move(characters), modifiers));
}

void tap(Match& m, std::uint16_t code, std::string characters, platform::shell::ModifierFlags modifiers)
{
    // The text is copied for the press and moved only into the release, which needs it last.
    press(m, code, characters, modifiers);
    release(m, code, std::move(characters), modifiers);
}

// 0.85 s is 102 steps; 0.12 s is 14.4 and becomes 14.
long advanceSteps(double seconds) { return long(std::round(seconds * 120)); }

void advance(Match& m, double seconds) { advanceSteps(m, advanceSteps(seconds)); }

void advanceSteps(Match& m, long steps)
{
    for (long i = 0; i < steps; ++i) {
        MatchState::Progress& match = m.state.match;
        // Tested anew in each pass, since an update can end the match partway through.
        if (match.pausedMatch || match.matchOver) continue;
        match.simTime += specialStep;
        updateSpecials(m, specialStep);
    }
}

} // namespace clanktide::SelfCheckHarness
