/*
 * Plays a headless match through key and mouse input, one step per fly() call. One pilot drives
 * forward with the mouse on the opponent; the other makes random inputs and at times hands over to
 * a chase pilot for a stretch. Keys held down go through hold() and letGo(), which remember them
 * between calls.
 */
#include "ClanktideCore/Match/Pilots.hpp"

#include "Platform/Shell/KeyCodes.hpp"

#include <array>

namespace clanktide {

using namespace platform::shell;

void Pilot::hold(HeadlessMatch& match, std::uint16_t key)
{
    // Only a key not yet held is pressed, so calling this every frame sends a single press.
    if (held_.insert(key).second) match.press(key);
}

void Pilot::letGo(HeadlessMatch& match, std::uint16_t key)
{
    if (held_.erase(key)) match.release(key);
}

void ChasePilot::fly(HeadlessMatch& match)
{
    ArenaScene& scene = match.scene();
    hold(match, KeyCode::w);
    match.moveMouseInWorld(match.match().opponent().position());

    const bool fighting =
        scene.lifecycle().phase == HUDMatchPhase::fight && !match.match().state.match.matchOver;
    // A heavy hit releases the latch, as it would a player's; the pilot rearms at once.
    if (fighting &&
        (roundLatched_ != scene.mechanicsRoundID() || match.match().state.input.primaryInterrupted)) {
        // Remembering the round limits the tap to one per round unless the latch is interrupted.
        roundLatched_ = scene.mechanicsRoundID();
        match.tap(KeyCode::space);
    }
    if (fighting && scene.hudSnapshot().specialStatus.starts_with("PRESS E")) match.tap(KeyCode::e);

    // Boost for a stretch, then let the meter refill.
    if (boostFrames_ > 0) {
        // A boost lasts 20 to 59 calls and a rest 60 to 179. Both run down outside a fight too, so
        // shift is still released after the match ends; only a new boost needs a fight.
        if (--boostFrames_ == 0) {
            letGo(match, KeyCode::shift);
            restFrames_ = 60 + int(random_.next() % 120);
        }
    } else if (restFrames_ > 0) {
        --restFrames_;
    } else if (fighting) {
        hold(match, KeyCode::shift);
        boostFrames_ = 20 + int(random_.next() % 40);
    }
}

void MonkeyPilot::fly(HeadlessMatch& match)
{
    if (chaseFrames_ > 0) {
        --chaseFrames_;
        chase_.fly(match);
        return;
    }
    static constexpr std::array<std::uint16_t, 15> bound{
        KeyCode::w,         KeyCode::s,         KeyCode::a,          KeyCode::d,      KeyCode::upArrow,
        KeyCode::downArrow, KeyCode::leftArrow, KeyCode::rightArrow, KeyCode::space,  KeyCode::e,
        KeyCode::shift,     KeyCode::r,         KeyCode::digit1,     KeyCode::digit2, KeyCode::digit3,
    };
    platform::geometry::Size size = match.scene().size();
    auto anywhere = [&] {
        // Braces evaluate left to right, so x takes the first draw and y the second, and a seed
        // repeats the same points.
        return platform::geometry::Point{random_.nextUnit() * size.width, random_.nextUnit() * size.height};
    };
    // One roll picks the action by ranges: 30 in 100 hold a key, 25 let one go, and the last 15
    // start a chase of 30 to 119 calls. The key is drawn even when the action ignores it.
    std::uint64_t roll = random_.next() % 100;
    std::uint16_t key = bound[random_.next() % bound.size()];
    if (roll < 30)
        hold(match, key);
    else if (roll < 55)
        letGo(match, key);
    else if (roll < 58)
        match.tap(KeyCode::escape);
    else if (roll < 60)
        match.tap(KeyCode::digit1 + std::uint16_t(random_.next() % 3));
    else if (roll < 66)
        match.click(anywhere());
    else if (roll < 68)
        match.mouseUp(anywhere());
    else if (roll < 85)
        match.moveMouse(anywhere());
    else
        chaseFrames_ = 30 + int(random_.next() % 90);
}

} // namespace clanktide
