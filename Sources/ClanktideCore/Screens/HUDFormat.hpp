#pragma once

#include "ClanktideCore/Model/Match/HUDCombatantSystems.hpp"
#include "ClanktideCore/Model/Match/HUDMechanicsEvent.hpp"
#include "ClanktideCore/Model/Match/HUDSnapshot.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Graphics/Color.hpp"

#include <string>
#include <string_view>

// The numbers, texts and scorebug geometry of the match HUD, apart from the view so that their
// rules read as tables. Text builders write into `out` (cleared first), so a frame that keeps its
// strings allocates nothing.
namespace clanktide::HUDFormat {

using platform::geometry::Rect;
using platform::graphics::Color;

// Whole units shown for HP, clock and seconds: 0 for anything not finite or below 0, else
// ceil(min(x, 99999)).
int roundedCount(double x);
// Percent shown for a 0…1 fraction: trunc(min(f, 1) × 100) for positive finite f, else 0.
int percentage(double fraction);
// How much of a bar is filled: a positive finite fraction capped at 1, else 0.
double barFraction(double fraction);
// HP over a maximum that counts as at least 1.
double hpFraction(double hp, double maxHP);

void playerHPText(std::string& out, double hp);            // "YOU  ·  <n> HP"
void opponentHPText(std::string& out, double hp);          // "<n> HP  ·  CPU"
void clockText(std::string& out, double secondsRemaining); // "%d:%02d"
// Orange while more than 15 whole seconds remain or the match is over, coral in the last 15.
const Color& clockColor(double secondsRemaining, bool matchOver);
// "PAUSED" > "COMPLETE" > the fight label > "READY".
const std::string& statusCaption(const HUDSnapshot& snapshot, const std::string& fightLabel);
void boostText(std::string& out, double boostFraction);  // "BOOST <p>%"
void shieldText(std::string& out, double shieldSeconds); // "SHIELD <s>s" or "SHIELD —"
const Color& shieldColor(double shieldSeconds);
// The flamethrower line; empty without a flame.
void fuelStatus(std::string& out, const std::optional<HUDFlameState>& flame);
// The weapon line: the special status or the attack status without a flame, else the fuel line.
void weaponLine(std::string& out, const HUDSnapshot& snapshot);
const Color& weaponLineColor(const HUDSnapshot& snapshot);
std::string_view calloutText(HUDMechanicsEventKind kind);
// Fully shown for 1.25 s, fading to nothing over the last 0.25 s of its 1.5 s.
double calloutAlpha(double eventTime, double now);

// The machine's role for a name shown in capitals; empty for a name that is no machine id.
std::string_view roleLabel(std::string_view name);
// Name, weapon and role (those that exist) joined by ", ".
void nameAccessibilityLabel(std::string& out, std::string_view name);

// Where the scorebug's pieces stand, in the HUD's canvas units, from the two panel frames and the bounds.
struct ScorebugLayout {
    double half = 0; // width of each side wing
    double portraitWidth = 0;
    Rect playerPortrait, rivalPortrait;
    Rect player, playerRole, playerHP;
    Rect opponent, opponentRole, opponentHP;
    Rect brandMark, round, clock;
    Rect playerTrack, opponentTrack;
};
struct InstrumentLayout {
    double pauseWidth = 0;
    Rect boost, shield, boostTrack, attack, fuelTrack, pause;
};
// Widths and heights that would go negative on tiny panels are 0.
ScorebugLayout scorebugLayout(Rect scorebug, Rect bounds);
InstrumentLayout instrumentLayout(Rect instruments);
// The font size that fits `textWidth` (measured at `pointSize`) into a label `labelWidth` wide:
// unchanged when it fits, else floor((width − 5) × pt / textWidth), never below 9.
double fittedFontSize(double textWidth, double labelWidth, double pointSize);

} // namespace clanktide::HUDFormat
