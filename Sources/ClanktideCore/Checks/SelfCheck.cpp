/*
 * Runs a list of named checks in order and reports the first failure or escaping exception as one
 * text, and holds the comparison and formatting helpers that checks use. The run without arguments
 * hands the fixed table to the general runner, which turns machine rigs off before the first step
 * and puts the setting back on the way out. Later steps stay unseen until the earlier ones pass.
 */
#include "ClanktideCore/Checks/SelfCheck.hpp"

#include "ClanktideCore/Arena/ArenaSound.hpp"
#include "ClanktideCore/Checks/BotChecks.hpp"
#include "ClanktideCore/Checks/CircuitChecks.hpp"
#include "ClanktideCore/Checks/CombatChecks.hpp"
#include "ClanktideCore/Checks/HazardChecks.hpp"
#include "ClanktideCore/Checks/PaletteChecks.hpp"
#include "ClanktideCore/Checks/PlayChecks.hpp"
#include "ClanktideCore/Checks/ProjectionChecks.hpp"
#include "ClanktideCore/Checks/SpecialCheck.hpp"
#include "ClanktideCore/Checks/WeaponChecks.hpp"
#include "ClanktideCore/Machines/MachineRig.hpp"
#include "Platform/Audio/OpenALEngine.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>

namespace clanktide::SelfCheck {

using platform::geometry::Point;
using platform::geometry::Rect;

namespace {

// Rigs off for the run and back as they were after it, also when a check throws.
class RigsOff {
public:
    // The old setting is read in the initialiser, before the body overwrites it.
    RigsOff() : was_(MachineRig::rigsEnabled()) { MachineRig::setRigsEnabled(false); }
    ~RigsOff() { MachineRig::setRigsEnabled(was_); }
    // A copy would restore the setting a second time, at its own end of life.
    RigsOff(const RigsOff&) = delete;
    RigsOff& operator=(const RigsOff&) = delete;

private:
    bool was_;
};

} // namespace

std::vector<Step> steps()
{
    return {
        {"audio resources", checkAudioResources},
        {"combat", checkCombat},
        {"bots", checkBots},
        {"palette", checkPalette},
        {"weapons", checkWeapons},
        {"special gear", SpecialCheck::run},
        {"circuit", checkCircuit},
        {"play", checkPlay},
        {"projection and garage gate", checkProjectionAndGarageGate},
        {"hazard material", checkHazardMaterial},
        {"rail hazards", checkRailHazards},
    };
}

Failure run() { return run(steps()); }

Failure run(const std::vector<Step>& steps)
{
    RigsOff rigsOff;
    for (const Step& step : steps) {
        try {
            // A returned failure goes out as it is; only exceptions get the step's name in front,
            // so a check's own text has to say where it failed.
            if (Failure failure = step.check()) return failure;
        } catch (const std::exception& error) {
            return step.name + ": " + error.what();
        } catch (...) {
            return step.name + ": unknown error";
        }
    }
    return std::nullopt;
}

Failure checkAudioResources()
{
    // Caught here, the text starts with "audio resource check"; an exception of another type goes
    // on to the runner.
    try {
        // Loading decodes into memory only; the engine is never started, so no device is opened.
        ArenaSound sound(std::make_shared<platform::audio::OpenALEngine>(), std::nullopt);
        sound.load();
    } catch (const std::exception& error) {
        return std::string("audio resource check: ") + error.what();
    }
    return std::nullopt;
}

bool same(platform::graphics::Color a, platform::graphics::Color b)
{
    // Channels 0.50 and 0.51 match, 0.50 and 0.53 do not, and a NaN channel matches nothing.
    constexpr double tolerance = 0.02;
    return std::abs(a.red - b.red) < tolerance && std::abs(a.green - b.green) < tolerance &&
           std::abs(a.blue - b.blue) < tolerance;
}

Rect box(const platform::scene::Node& node, const platform::scene::Node& reference)
{
    Rect frame = node.accumulatedFrame();
    const platform::scene::Node& from = node.parent() ? *node.parent() : reference;
    // The accumulated frame is in the parent's coordinates, so the conversion starts there. A turn
    // or flip can swap the two corners, hence the minimum and the absolute size.
    Point a = reference.convertPoint({frame.minX(), frame.minY()}, from);
    Point b = reference.convertPoint({frame.maxX(), frame.maxY()}, from);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

std::string number(double value)
{
    char buffer[32];
    // to_chars writes no terminating zero, so the text is built from the range up to end; on an
    // error it starts out empty.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, error == std::errc{} ? end : buffer);
    // 94 comes out as "94" and gains ".0", while 1.45 and 1e+30 already show that they are
    // floating point.
    if (text.find_first_of(".e") == std::string::npos && text.find("inf") == std::string::npos &&
        text.find("nan") == std::string::npos)
        text += ".0";
    return text;
}

std::string point(Point p) { return "(" + number(p.x) + ", " + number(p.y) + ")"; }

std::string rect(Rect r)
{
    return "(" + number(r.origin.x) + ", " + number(r.origin.y) + ", " + number(r.size.width) + ", " +
           number(r.size.height) + ")";
}

} // namespace clanktide::SelfCheck
