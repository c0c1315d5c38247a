#pragma once

#include "Platform/Graphics/Color.hpp"

#include <functional>
#include <vector>

// The one table of named colours every drawing of the game takes its colours from. Each token is
// one object for the whole process, made on first read; `player`, `enemy`, `hudMute` and
// `hpTrack` are the very theme colours they stand for, so the two can never drift apart.
namespace clanktide::Palette {

using platform::graphics::Color;

const Color& scrim();
const Color& hazardYellow();
const Color& hazardBlack();
const Color& brush();
const Color& steel();
const Color& titanium();
const Color& carbon();
const Color& carbonEdge();
const Color& weld();
const Color& chip();
const Color& rubber();
const Color& tire();
const Color& tireArc();
const Color& titaniumStreak();
const Color& titaniumUnder();
const Color& boneStreak();
const Color& barStreak();
const Color& toothStreak();
const Color& oxide();
const Color& temper();
const Color& teal();
const Color& bone();
const Color& graphite();
// The player's team colour: the theme's paper.
const Color& player();
// The rival's team colour: the theme's orange.
const Color& enemy();
// The theme's base at alpha 0.9.
const Color& hudPlate();
const Color& hudText();
// The theme's muted.
const Color& hudMute();
// The theme's panel.
const Color& hpTrack();
const Color& skillPaper();
const Color& skillGlow();
const Color& skillFold();
const Color& skillInk();
const Color& tooth();
const Color& outline();
const Color& barDark();

// Every token, in the order above.
std::vector<std::reference_wrapper<const Color>> allTokens();

} // namespace clanktide::Palette
