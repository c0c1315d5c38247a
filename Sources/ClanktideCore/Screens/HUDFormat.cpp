/*
 * Turns raw match values into the strings, colours, bar fractions and rectangles that a match HUD
 * draws. HP, seconds and fractions pass through a small set of rounding functions that fold NaN,
 * infinity and negatives to 0, and the text builders then append the digits to a string the caller
 * owns. Colours and captions are picked by the same thresholds as the texts, so both change on the
 * same frame. The two layout functions are plain arithmetic on panel rectangles. No match state is
 * kept between calls.
 */
#include "ClanktideCore/Screens/HUDFormat.hpp"

#include "ClanktideCore/Model/Catalog/BotIdentity.hpp"
#include "ClanktideCore/Model/Catalog/BotKind.hpp"
#include "ClanktideCore/Screens/BroadcastStyle.hpp"
#include "ClanktideCore/Theme/PitTheme.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

namespace clanktide::HUDFormat {

namespace {

constexpr double largestShown = 99999;
constexpr int shortClockSeconds = 15;

// Writes the digits to a stack buffer first, because their count decides how many zeros go in
// front: with a minimum of 2, 5 becomes "05" and 12 stays "12". Sixteen characters hold any 32-bit
// int with its sign, so the conversion has room.
void appendInt(std::string& out, int value, int minimumDigits = 1)
{
    std::array<char, 16> digits{};
    auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    for (long pad = minimumDigits - (end - digits.data()); pad > 0; --pad)
        out.push_back('0');
    out.append(digits.data(), end);
}

// Names are machine ids in capitals; anything longer than an id or with other letters finds none.
std::optional<BotKind> kindOfName(std::string_view name)
{
    std::array<char, 24> lower{};
    // The length test must come before the loop, which writes one byte of the fixed buffer per
    // letter.
    if (name.empty() || name.size() > lower.size()) return std::nullopt;
    // The cast matters: std::tolower is undefined for negative values, which a plain char can hold
    // for bytes above 127.
    for (size_t i = 0; i < name.size(); ++i)
        lower[i] = char(std::tolower(static_cast<unsigned char>(name[i])));
    return BotKind::fromRawValue(std::string_view(lower.data(), name.size()));
}

} // namespace

int roundedCount(double x)
{
    // Infinity gives 0 here, not the cap. NaN must be stopped before the conversion to int, which
    // is undefined for it.
    if (!std::isfinite(x) || x < 0) return 0;
    // Rounding up keeps 0.2 HP visible as 1, so 0 appears when nothing is left. The cap comes
    // before the cast to keep the value within int.
    return int(std::ceil(std::min(x, largestShown)));
}

int percentage(double fraction)
{
    if (!std::isfinite(fraction) || !(fraction > 0)) return 0;
    // Truncation holds back "100" until the fraction is full: 0.999 shows 99, and 0.004 shows 0.
    return int(std::trunc(std::min(fraction, 1.0) * 100));
}

double barFraction(double fraction)
{
    if (!std::isfinite(fraction) || !(fraction > 0)) return 0;
    return std::min(fraction, 1.0);
}

double hpFraction(double hp, double maxHP)
{
    // Keeps the division away from zero and from a NaN maximum. With a maximum of 0, 50 HP becomes
    // 50 / 1, which barFraction caps to a full bar.
    double floor = std::isfinite(maxHP) && maxHP > 1 ? maxHP : 1;
    return barFraction(hp / floor);
}

void playerHPText(std::string& out, double hp)
{
    out.assign("YOU  \u00b7  ");
    appendInt(out, roundedCount(hp));
    out.append(" HP");
}

void opponentHPText(std::string& out, double hp)
{
    out.clear();
    appendInt(out, roundedCount(hp));
    out.append(" HP  \u00b7  CPU");
}

void clockText(std::string& out, double secondsRemaining)
{
    // Rounds before splitting into minutes and seconds: 59.2 becomes 60 and reads "1:00", where
    // rounding the seconds alone would give "0:60".
    int s = roundedCount(secondsRemaining);
    out.clear();
    appendInt(out, s / 60);
    out.push_back(':');
    appendInt(out, s % 60, 2);
}

const Color& clockColor(double secondsRemaining, bool matchOver)
{
    // Compares the rounded count that clockText shows, so the colour turns with the digit: 15.1
    // counts as 16 and is orange, 15.0 is coral.
    return roundedCount(secondsRemaining) > shortClockSeconds || matchOver ? PitTheme::orange()
                                                                           : BroadcastStyle::coral();
}

const std::string& statusCaption(const HUDSnapshot& s, const std::string& fightLabel)
{
    // Static because the function returns a reference. The fight label is handed back by reference
    // too, so the caller's string must outlive the use of the result.
    static const std::string paused = "PAUSED", complete = "COMPLETE", ready = "READY";
    if (s.paused) return paused;
    if (s.matchOver || s.matchPhase == HUDMatchPhase::result) return complete;
    if (s.matchPhase == HUDMatchPhase::fight) return fightLabel;
    return ready;
}

void boostText(std::string& out, double boostFraction)
{
    out.assign("BOOST ");
    appendInt(out, percentage(boostFraction));
    out.push_back('%');
}

void shieldText(std::string& out, double shieldSeconds)
{
    // A NaN fails this comparison and shows the dash; shieldColor makes the same test, so text and
    // colour agree. A remainder of 0.2 still reads "1s".
    if (shieldSeconds > 0) {
        out.assign("SHIELD ");
        appendInt(out, roundedCount(shieldSeconds));
        out.push_back('s');
    } else {
        out.assign("SHIELD \u2014");
    }
}

const Color& shieldColor(double shieldSeconds)
{
    return shieldSeconds > 0 ? BroadcastStyle::ready() : BroadcastStyle::muted();
}

void fuelStatus(std::string& out, const std::optional<HUDFlameState>& flame)
{
    out.clear();
    if (!flame) return;
    int p = percentage(flame->fuelFraction);
    // Tested before recharging, so a weapon that is both out of order and recharging reads "OFF"
    // instead of a countdown.
    if (!flame->isOperable) {
        out.assign("E FUEL ");
        appendInt(out, p);
        out.append("% \u00b7 OFF");
    } else if (flame->isRecharging) {
        out.assign("E FUEL ");
        appendInt(out, p);
        out.append("% \u00b7 ");
        appendInt(out, roundedCount(flame->rechargeSecondsRemaining));
        out.push_back('s');
    } else {
        out.assign("HOLD E  \u00b7  FUEL ");
        appendInt(out, p);
        out.push_back('%');
        if (flame->isFiring) out.append(" \u00b7 FIRE");
    }
}

void weaponLine(std::string& out, const HUDSnapshot& s)
{
    if (s.playerSystems.flame)
        fuelStatus(out, s.playerSystems.flame);
    else
        out.assign(s.specialStatus.empty() ? s.attackStatus : s.specialStatus);
}

const Color& weaponLineColor(const HUDSnapshot& s)
{
    return s.playerSystems.flame ? BroadcastStyle::ready() : BroadcastStyle::cream();
}

std::string_view calloutText(HUDMechanicsEventKind kind)
{
    switch (kind) {
    case HUDMechanicsEventKind::wheelFailed:
        return "WHEEL FAILED";
    case HUDMechanicsEventKind::weaponDisabled:
        return "WEAPON DISABLED";
    case HUDMechanicsEventKind::flipped:
        return "FLIPPED";
    }
    // Reached for a value outside the listed kinds; the caller gets an empty text.
    return {};
}

double calloutAlpha(double eventTime, double now)
{
    // With age = now − eventTime this is (1.5 − age) × 4: 1 at age 1.25, 0.4 at 1.4 and 0 at 1.5.
    // The 1.5 equals HUDPresentationState::calloutLife and has to change with it.
    double a = (eventTime - now + 1.5) * 4;
    // std::clamp would let a NaN through, so it is caught first.
    if (!std::isfinite(a)) return 0;
    return std::clamp(a, 0.0, 1.0);
}

std::string_view roleLabel(std::string_view name)
{
    auto kind = kindOfName(name);
    if (!kind) return {};
    return BotIdentity::of(*kind).roleLabel;
}

void nameAccessibilityLabel(std::string& out, std::string_view name)
{
    out.assign(name);
    auto kind = kindOfName(name);
    if (!kind) return;
    const BotIdentity& identity = BotIdentity::of(*kind);
    for (const std::string* part : {&identity.weaponName, &identity.roleLabel}) {
        if (part->empty()) continue;
        if (!out.empty()) out.append(", ");
        out.append(*part);
    }
}

ScorebugLayout scorebugLayout(Rect score, Rect bounds)
{
    ScorebugLayout l;
    double x = score.minX(), y = score.minY();
    double mid = bounds.midX();
    // The 88 is the clock's column, 44 on either side of the middle. A panel 400 wide leaves wings
    // of 156.
    l.half = (score.width() - 88) / 2;
    double half = l.half;
    // Wings of 140 or less give up the portrait so the texts keep their room. A wing of 156 gets
    // min(40, 38) = 38.
    l.portraitWidth = half > 140 ? std::min(half - 116, 38.0) : 0;
    double f = l.portraitWidth;
    l.playerPortrait = {x + 5, y + 6, f, 45};
    l.rivalPortrait = {mid + 44 + half - f - 6, y + 6, f, 45};
    double c = std::max(half - 16 - f, 0.0);
    // The left side is measured from the panel's edge and the right side from the middle of the
    // bounds, so the two mirror each other when the panel is centred in the bounds.
    double left = x + 8 + f, right = mid + 52;
    l.player = {left, y + 3, c, 22};
    l.playerRole = {left, y + 25, c, 13};
    l.playerHP = {left, y + 39, c, 16};
    l.opponent = {right, y + 3, c, 22};
    l.opponentRole = {right, y + 25, c, 13};
    l.opponentHP = {right, y + 39, c, 16};
    l.brandMark = {mid - 7, y + 3, 14, 14};
    l.round = {mid - 40, y + 16, 80, 11};
    l.clock = {mid - 44, y + 28, 88, 34};
    // Takes no account of the portrait, so the HP bar also runs along beneath it: 140 for a wing
    // of 156, against 102 for the texts.
    double track = std::max(half - 16, 0.0);
    l.playerTrack = {x + 8, y + 58, track, 3};
    l.opponentTrack = {mid + 52, y + 58, track, 3};
    return l;
}

InstrumentLayout instrumentLayout(Rect p)
{
    InstrumentLayout l;
    double x = p.minX(), y = p.minY(), w = p.width();
    l.pauseWidth = w < 270 ? 52 : 64;
    // The 24 is three gaps of 8: left edge, before the pause button and right edge. A panel 300
    // wide gives 300 − 64 − 24 = 212, split into 100 for boost, a gap of 6 and 106 for shield.
    double content = std::max(w - l.pauseWidth - 24, 1.0);
    double boost = std::min(content * 0.55, 100.0);
    l.boost = {x + 8, y + 3, boost, 17};
    l.shield = {l.boost.maxX() + 6, y + 3, std::max(content - boost - 6, 0.0), 17};
    l.boostTrack = {x + 8, y + 20, content, 4};
    l.attack = {x + 8, y + 24, content, 17};
    l.fuelTrack = {x + 8, p.maxY() - 2, content, 2};
    l.pause = {p.maxX() - l.pauseWidth - 8, y + 4, l.pauseWidth, 36};
    return l;
}

double fittedFontSize(double textWidth, double labelWidth, double pointSize)
{
    double room = labelWidth - 5;
    // Written as negations so that a NaN text width also returns the size unchanged.
    if (!(textWidth > room) || !(textWidth > 0)) return pointSize;
    // Text 120 wide at 13 points in a label of 100 gives 95 × 13 / 120 = 10.29, so 10.
    return std::max(std::floor(room * pointSize / textWidth), 9.0);
}

} // namespace clanktide::HUDFormat
