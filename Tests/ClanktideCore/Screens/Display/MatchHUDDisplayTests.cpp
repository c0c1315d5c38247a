/*
 * Draws the match HUD into a test window and checks the pixels, click routing, accessibility tree
 * and redraw cost that come out. Prepared snapshots go through `update()` and one `display()`, and
 * the captured image comes back with the HUD it was drawn from, so checks can sample it in design
 * points. Expected positions and colours come mainly from the HUD's own frames and the theme, with
 * a few literals to pin them. The order matters throughout: update, then display, then read the
 * snapshot or the frame statistics, because each reading describes the last frame drawn.
 */
#include "ClanktideCore/Screens/BroadcastButton.hpp"
#include "ClanktideCore/Screens/BroadcastStyle.hpp"
#include "ClanktideCore/Screens/HUDFormat.hpp"
#include "ClanktideCore/Theme/PitTheme.hpp"
#include "HUDMatchStream.hpp"
#include "HUDWindow.hpp"
#include "Platform/Graphics/ImageFile.hpp"
#include "Platform/Shell/ImageView.hpp"
#include "Platform/Shell/Label.hpp"

#include <QAccessible>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace clanktide {
namespace {

using namespace hud_testing;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Size;
using platform::graphics::Bitmap;
using platform::graphics::Color;
using platform::graphics::Pixel;
using platform::shell::Event;
using platform::shell::EventType;

// A rendered HUD with its coordinates: canvas points (y down) to snapshot pixels.
struct Rendered {
    Bitmap image;
    // Borrowed from the HUDWindow, so a Rendered must not outlive that window. Frames and
    // presentation are read live, while the image is frozen, so the two agree only until the next
    // `update()`.
    const MatchHUD& hud;
    double scale;

    // Goes from design point to window point through the HUD's own transform, then to a pixel with
    // the backing scale. `floor` picks the pixel that contains the point, and the clamp lets a
    // point on the far edge read the last pixel: window x 1280 at scale 2 gives 2560, which
    // becomes 2559 in an image 2560 wide. An empty image would give the clamp an upper bound of
    // -1, so check `isEmpty()` before sampling.
    Pixel at(Point design) const
    {
        Point window = hud.convertPointTo(design, nullptr);
        int x = int(std::floor(window.x * scale)), y = int(std::floor(window.y * scale));
        x = std::clamp(x, 0, image.width() - 1);
        y = std::clamp(y, 0, image.height() - 1);
        return image.at(x, y);
    }
    // How many pixels of a design rectangle pass the test.
    int count(Rect design, const std::function<bool(Pixel)>& test) const
    {
        int n = 0;
        // One device pixel in design units, so that each step moves to the next pixel whatever the
        // window size. With bounds 1280 wide in a frame 640 wide and a backing scale of 2, the
        // step is 1 / (2 * 0.5) = 1. Starting half a step in samples the middle of each step and
        // not its edge.
        double step = 1 / (scale * hud.frame().width() / hud.bounds().width());
        for (double y = design.minY() + step / 2; y < design.maxY(); y += step)
            for (double x = design.minX() + step / 2; x < design.maxX(); x += step)
                if (test(at({x, y}))) ++n;
        return n;
    }
};

// Compares in premultiplied form because that is how the image stores its pixels. The alpha floor
// keeps a transparent pixel, whose channels are all 0, from passing as black.
bool near(Pixel p, Color c, int tolerance = 6)
{
    Pixel q = Pixel::premultiplied(c);
    return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance &&
           std::abs(p.b - q.b) <= tolerance && p.a > 250;
}
std::string describe(Pixel p)
{
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ", " +
           std::to_string(p.a) + ")";
}

// The pixel expression is evaluated once and kept, so the failure message describes the same
// sample that was judged. The `do`/`while` wrapper makes the macro a single statement, usable
// after an `if` without braces.
#define EXPECT_COLOUR(pixel, colour)                                                                         \
    do {                                                                                                     \
        Pixel seen = (pixel);                                                                                \
        EXPECT_TRUE(near(seen, (colour))) << #pixel << " is " << describe(seen);                             \
    } while (false)

// Looser than `near()` with white, which at tolerance 6 would demand at least 249 in every
// channel. Thin antialiased strokes rarely get that bright, so anything above 215 counts as ink.
bool nearWhite(Pixel p) { return p.a > 250 && p.r > 215 && p.g > 215 && p.b > 215; }

// The image over the dark arena floor, as a player sees it, written for looking at.
void writeOverDark(const Bitmap& image, const std::string& name)
{
    std::filesystem::create_directories(CLANKTIDE_HUD_ARTIFACTS);
    Bitmap out(image.width(), image.height());
    Pixel floor = Pixel::premultiplied(Color::rgb8(24, 27, 33));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            Pixel p = image.at(x, y);
            // Source-over for a premultiplied source: the source is added as it is and only the
            // floor is weighted. A transparent pixel gives 0 + 24 * 255 / 255 = 24, the bare
            // floor, and an opaque one gives the source alone. As a premultiplied channel is no
            // larger than its alpha, the sum stays within 255.
            auto over = [&](int s, int d) { return std::uint8_t(s + d * (255 - p.a) / 255); };
            out.at(x, y) = {over(p.r, floor.r), over(p.g, floor.g), over(p.b, floor.b), 255};
        }
    platform::graphics::writePng(out, std::string(CLANKTIDE_HUD_ARTIFACTS) + "/" + name + ".png");
}

// A mid-fight snapshot that callers then override field by field. The round and the time are
// parameters because events placed in a snapshot have to be given matching values.
HUDSnapshot base(std::uint64_t round, double time)
{
    return HUDSnapshot("KILNJAW", "SLAGBAR", 72, 41, 84.3, 0.62, 0, "WEAPON READY", false, false, 100, 100,
                       round, time, HUDMatchPhase::fight, 0, std::nullopt, std::nullopt, {}, {}, {});
}

struct State {
    std::string name;
    std::vector<HUDSnapshot> feed; // the last one is shown
};

std::vector<State> states()
{
    std::vector<State> out;
    // The counter lives inside the lambda, so the first state gets round 101 and the next 102. The
    // states are shown one after another in the same window, and distinct rounds keep one from
    // looking like a continuation of the last.
    auto round = [n = std::uint64_t(100)]() mutable { return ++n; };

    {
        std::uint64_t r = round();
        HUDSnapshot s = base(r, 0.2);
        s.matchPhase = HUDMatchPhase::countdown;
        s.countdownSecondsRemaining = 2.8;
        s.playerHP = s.opponentHP = 100;
        s.secondsRemaining = 120;
        s.boostFraction = 1;
        out.push_back({"countdown", {s}});
    }
    {
        std::uint64_t r = round();
        HUDSnapshot s = base(r, 30);
        HUDMechanicsEvent e;
        // The event carries the snapshot's own round and lies 0.4 s before its time of 30, which
        // makes it a recent event of the round being shown. This is why the round is kept in a
        // variable here.
        e.roundID = r;
        e.id = 4;
        e.slot = HUDCombatantSlot::opponent;
        e.kind = HUDMechanicsEventKind::weaponDisabled;
        e.simulationTime = 29.6;
        s.mechanicsEvents = {e};
        s.playerCondition = "STUNNED";
        s.shieldSecondsRemaining = 3.4;
        out.push_back({"fight-callout", {s}});
    }
    {
        HUDSnapshot s = base(round(), 50);
        s.secondsRemaining = 12.4;
        s.playerHP = 18;
        s.opponentHP = 23;
        out.push_back({"last-seconds", {s}});
    }
    {
        HUDSnapshot s = base(round(), 60);
        // With 0 HP the rival's fraction is 0, so `checkPixels()` skips its fill samples and looks
        // only for the empty track at the right end.
        s.opponentHP = 0;
        s.matchOver = true;
        s.matchPhase = HUDMatchPhase::result;
        s.matchResult = HUDMatchResult::winner(HUDCombatantSlot::player);
        s.matchFinishReason = HUDMatchFinishReason::knockout;
        out.push_back({"player-knockout", {s}});
    }
    {
        HUDSnapshot s = base(round(), 120);
        s.secondsRemaining = 0;
        s.matchOver = true;
        s.matchPhase = HUDMatchPhase::result;
        s.matchResult = HUDMatchResult::winner(HUDCombatantSlot::opponent);
        s.matchFinishReason = HUDMatchFinishReason::timeLimit;
        out.push_back({"rival-time-win", {s}});
    }
    {
        HUDSnapshot s = base(round(), 0.5);
        s.matchPhase = HUDMatchPhase::countdown;
        s.countdownSecondsRemaining = 1.5;
        s.paused = true;
        out.push_back({"paused", {s}});
    }
    {
        HUDSnapshot s = base(round(), 40);
        HUDFlameState flame;
        flame.fuelFraction = 0.12;
        flame.isRecharging = true;
        flame.rechargeSecondsRemaining = 2.1;
        flame.isOperable = true;
        s.playerSystems.flame = flame;
        out.push_back({"flame-recharging", {s}});
    }
    return out;
}

// Feeds every snapshot before drawing once, so intermediate ones affect the HUD's state but are
// not seen. The window is reused between states, so whatever the previous state showed has to be
// cleared by `update()` itself.
Rendered render(HUDWindow& w, const State& state)
{
    for (const HUDSnapshot& s : state.feed)
        w.hud->update(s);
    w.window.display();
    return {w.window.snapshot(), *w.hud, w.window.backingScale()};
}

void checkPixels(const Rendered& r, const HUDSnapshot& s)
{
    const MatchHUD& hud = r.hud;
    // The build renders every machine's portrait.
    EXPECT_FALSE(hud.portraitView(HUDCombatantSlot::player).image().isEmpty());
    EXPECT_FALSE(hud.portraitView(HUDCombatantSlot::opponent).image().isEmpty());
    // Text ink shrinks with the square of the device scale.
    double k = r.scale * hud.frame().width() / hud.bounds().width();
    // Minimum ink in device pixels, where k is device pixels per design point. At k = 0.5 the
    // floors are 5 and 2 pixels, at k = 2 they are 80 and 40.
    int nameInk = int(20 * k * k), hpInk = int(10 * k * k);
    Rect score = hud.scorebugFrame();
    // Near-white text ink in the name and HP labels, over the steel wings.
    for (auto side : {HUDCombatantSlot::player, HUDCombatantSlot::opponent}) {
        EXPECT_GT(r.count(hud.nameLabel(side).frame(), nearWhite), nameInk);
        // Small text at half scale never reaches full white.
        EXPECT_GT(
            r.count(hud.hpLabel(side).frame(), [](Pixel p) { return p.r > 170 && p.g > 170 && p.b > 170; }),
            hpInk);
        // Finding steel in the same rectangle proves that the text stands on the wing; near-white
        // ink alone could also come from a label drawn on something else.
        EXPECT_GT(
            r.count(hud.nameLabel(side).frame(), [](Pixel p) { return near(p, BroadcastStyle::steel()); }),
            100);
    }
    // The team stripes.
    EXPECT_COLOUR(r.at({score.minX() + 1.5, score.midY()}), Color::white());
    EXPECT_COLOUR(r.at({score.maxX() - 1.5, score.midY()}), Color::rgb8(255, 101, 1));
    // Ties the theme constant to the literal used for the stripe, so the bar and clock checks
    // below, which use the constant, rest on the same number.
    EXPECT_EQ(PitTheme::orange(), Color::rgb8(255, 101, 1));
    // The bars end at their fractions, within a device pixel.
    double pixel = hud.bounds().width() / (hud.frame().width() * r.scale);
    Rect pt = hud.trackFrame(0), ot = hud.trackFrame(1);
    double pf = HUDFormat::hpFraction(s.playerHP, s.playerMaxHP),
           of = HUDFormat::hpFraction(s.opponentHP, s.opponentMaxHP);
    // The player's mid-height serves for both bars, so these checks rely on the two tracks
    // standing level with each other.
    double y = pt.midY();
    // At 72 of 100 HP the fill ends at 0.72 of the track: just before that point the sample must
    // be white, just after it the empty track's colour. The 0.05 and 0.95 limits skip samples that
    // would fall off a nearly empty or nearly full bar.
    if (pf > 0.05) {
        EXPECT_COLOUR(r.at({pt.minX() + 2 * pixel, y}), Color::white());
        EXPECT_COLOUR(r.at({pt.minX() + pt.width() * pf - 1.5 * pixel, y}), Color::white());
    }
    if (pf < 0.95) {
        EXPECT_COLOUR(r.at({pt.minX() + pt.width() * pf + 1.5 * pixel, y}), BroadcastStyle::line());
    }
    // The rival's bar is the mirror image: it is anchored at the right end and shrinks towards it,
    // so the offsets are subtracted from `maxX()`.
    if (of > 0.05) {
        EXPECT_COLOUR(r.at({ot.maxX() - 2 * pixel, y}), PitTheme::orange());
        EXPECT_COLOUR(r.at({ot.maxX() - ot.width() * of + 1.5 * pixel, y}), PitTheme::orange());
    }
    if (of < 0.95) {
        EXPECT_COLOUR(r.at({ot.maxX() - ot.width() * of - 1.5 * pixel, y}), BroadcastStyle::line());
    }
    // The clock's ink in its colour.
    const Color& clock = HUDFormat::clockColor(s.secondsRemaining, s.matchOver);
    EXPECT_GT(r.count(hud.clockLabel().frame(), [&](Pixel p) { return near(p, clock, 10); }), 30);
    // Compares addresses, not colour values. It depends on `clockColor()` returning a reference to
    // the very object that `orange()` returns; an equal copy would take the wrong branch and
    // search for the clock's own colour. The other colour must not appear at all, which catches a
    // clock drawn in the wrong one or not fully repainted.
    const Color& other = &clock == &PitTheme::orange() ? BroadcastStyle::coral() : PitTheme::orange();
    EXPECT_EQ(r.count(hud.clockLabel().frame(), [&](Pixel p) { return near(p, other, 10); }), 0);
    // The announcement plate's accent strip and ink.
    Rect plate = hud.announcementFrame();
    const auto& presentation = hud.presentation();
    if (!presentation.announcement.empty()) {
        // Without a winner, as in the countdown or a pause, the accent is cream. A player win
        // takes the ready colour and a rival win takes coral.
        const Color& accent = !presentation.winner                               ? BroadcastStyle::cream()
                              : *presentation.winner == HUDCombatantSlot::player ? BroadcastStyle::ready()
                                                                                 : BroadcastStyle::coral();
        EXPECT_COLOUR(r.at({plate.midX(), plate.minY() + 2}), accent);
        // Starts 10 points below the plate's top, away from the accent strip sampled at 2 points,
        // so that the strip does not pass for lettering.
        EXPECT_GT(r.count({plate.minX() + 12, plate.minY() + 10, 316, 60},
                          [&](Pixel p) { return near(p, accent, 10); }),
                  50);
    }
    // Nothing outside the three plates.
    Rect instruments = hud.instrumentFrame();
    // A negative inset grows the rectangle by 2 points on each side, so soft edge pixels of a
    // plate are not counted as stray.
    auto inside = [&](Rect a, Point p) { return a.insetBy(-2, -2).contains(p); };
    int stray = 0;
    // Samples a coarse grid because testing every point would be slow: a width of 1280 gives 183
    // columns, from x = 1 to x = 1275. Outside the plates alpha must be exactly 0, as even a faint
    // tint would veil the arena.
    for (double yy = 1; yy < hud.bounds().height(); yy += 7)
        for (double xx = 1; xx < hud.bounds().width(); xx += 7) {
            Point p{xx, yy};
            if (inside(score, p) || inside(instruments, p)) continue;
            if (!presentation.announcement.empty() && inside(plate, p)) continue;
            if (r.at(p).a != 0) ++stray;
        }
    EXPECT_EQ(stray, 0);
}

// One window serves all seven states of a size, so leftovers from the state before fail the next
// one. Two sizes share the shape 1280 by 800 at full and half scale; 1920 by 1080 is wider in
// proportion, so its scale cannot fit both axes exactly.
TEST(MatchHUDDisplay, RendersEachStateAtThreeSizes)
{
    for (Size size : {Size{1280, 800}, Size{640, 400}, Size{1920, 1080}}) {
        HUDWindow w(size);
        for (const State& state : states()) {
            SCOPED_TRACE(state.name + " at " + std::to_string(int(size.width)));
            Rendered r = render(w, state);
            // Has to stop the test, not just record a failure, because the sampling below clamps
            // to the image's size and needs at least one pixel.
            ASSERT_FALSE(r.image.isEmpty());
            writeOverDark(r.image, state.name + "-" + std::to_string(int(size.width)) + "x" +
                                       std::to_string(int(size.height)));
            checkPixels(r, state.feed.back());
        }
    }
}

// The type is stored both on the event and in its mouse part, and the two must agree. The location
// is in window points, so design points have to be converted first.
Event mouse(EventType type, Point at)
{
    Event e;
    e.type = type;
    e.mouse.type = type;
    e.mouse.locationInWindow = at;
    return e;
}

void click(HUDWindow& w, Point window)
{
    w.window.sendEvent(mouse(EventType::leftMouseDown, window));
    w.window.sendEvent(mouse(EventType::leftMouseUp, window));
}

TEST(MatchHUDDisplay, ClicksReachThePauseButtonOrTheArenaBeneath)
{
    HUDWindow w({1280, 800});
    int paused = 0;
    w.hud->onPause = [&] { ++paused; };
    Rect pause = w.hud->pauseButton().frame();
    // Passing a null view converts to window coordinates, which is what the events carry. The
    // point is worked out once, so the same spot can be clicked again after the HUD is hidden.
    Point onPause = w.hud->convertPointTo({pause.midX(), pause.midY()}, nullptr);
    click(w, onPause);
    EXPECT_EQ(paused, 1);
    EXPECT_EQ(w.arena->clicks, 0);
    // On the clock, a name and the open floor: all reach the arena.
    Rect clock = w.hud->clockLabel().frame();
    for (Point design : {Point{clock.midX(), clock.midY()}, Point{500, 20}, Point{640, 400}})
        click(w, w.hud->convertPointTo(design, nullptr));
    EXPECT_EQ(w.arena->clicks, 3);
    // Hiding the HUD must take the pause button out of hit testing too: the same click now leaves
    // the pause count at 1 and raises the arena's from 3 to 4.
    w.hud->setHidden(true);
    click(w, onPause);
    EXPECT_EQ(paused, 1);
    EXPECT_EQ(w.arena->clicks, 4);
}

// Depth-first search that returns the first match, testing a node before its children. Null nodes
// are tolerated because a child slot may have no interface. The last parameter chooses which text
// is compared, so one function serves both names and help texts.
QAccessibleInterface* findByName(QAccessibleInterface* node, const QString& name, QAccessible::Text text)
{
    if (!node) return nullptr;
    if (node->text(text) == name) return node;
    for (int i = 0; i < node->childCount(); ++i)
        if (auto* found = findByName(node->child(i), name, text)) return found;
    return nullptr;
}

// Finds the Qt window behind the shell window by comparing native window numbers. The result is
// null if none matches, so callers check it before searching.
QAccessibleInterface* rootOf(const HUDWindow& w)
{
    for (QWindow* q : QGuiApplication::topLevelWindows())
        if (std::uint64_t(q->winId()) == w.window.number()) return QAccessible::queryAccessibleInterface(q);
    return nullptr;
}

TEST(MatchHUDDisplay, AccessibilityIdentifiersLabelsAndHelp)
{
    HUDWindow w({1280, 800});
    HUDSnapshot s = base(7, 3);
    s.matchPhase = HUDMatchPhase::countdown;
    // The countdown text rounds up: 1.2 seconds left reads as "2. GET READY", the help text looked
    // for at the end.
    s.countdownSecondsRemaining = 1.2;
    w.hud->update(s);
    w.window.display();
    for (const char* id : {"clanktide-player-role", "clanktide-opponent-role", "clanktide-boost",
                           "clanktide-weapon-status", "clanktide-pause"})
        EXPECT_NE(w.window.viewWithAccessibilityIdentifier(id), nullptr) << id;
    QAccessibleInterface* root = rootOf(w);
    ASSERT_NE(root, nullptr);
    std::string label;
    HUDFormat::nameAccessibilityLabel(label, "KILNJAW");
    EXPECT_NE(findByName(root, QString::fromStdString(label), QAccessible::Name), nullptr) << label;
    HUDFormat::nameAccessibilityLabel(label, "SLAGBAR");
    EXPECT_NE(findByName(root, QString::fromStdString(label), QAccessible::Name), nullptr) << label;
    EXPECT_NE(findByName(root, "WEAPON READY", QAccessible::Name), nullptr);
    EXPECT_NE(findByName(root, "Pause Match", QAccessible::Name), nullptr);
    EXPECT_NE(findByName(root, "2. GET READY", QAccessible::Help), nullptr);
}

// Guards the partial repainting: a frame built up from small updates must be pixel for pixel the
// same as one painted whole.
TEST(MatchHUDDisplay, IncrementalRedrawMatchesAFullRedraw)
{
    HUDWindow w({1280, 800});
    auto stream = matchStream();
    // Frame numbers must be in ascending order, since only the next one is compared, and the loop
    // ends once the last has been checked.
    std::vector<size_t> checks = {10, 365, 600, 845, 1140, 1199};
    size_t next = 0;
    for (size_t f = 0; f < stream.size() && next < checks.size(); ++f) {
        w.hud->update(stream[f]);
        w.window.display();
        // Frames that are not checked are still updated and displayed, so an area missed in any of
        // them stays visible until a later check finds it.
        if (f != checks[next]) continue;
        ++next;
        Bitmap incremental = w.window.snapshot();
        // Marks the HUD for repainting in full. The incremental snapshot has to be taken before
        // this, or both images would come from the full redraw.
        markAll(*w.hud);
        w.window.display();
        Bitmap full = w.window.snapshot();
        ASSERT_EQ(incremental.width(), full.width());
        long differing = 0;
        for (int y = 0; y < full.height(); ++y)
            for (int x = 0; x < full.width(); ++x)
                if (!(incremental.at(x, y) == full.at(x, y))) ++differing;
        EXPECT_EQ(differing, 0) << "frame " << f;
    }
}

// Pins the cost of the most frequent small change. The label shows whole percents rounded down, so
// 0.503 and 0.507 both read 50% and only the track may be drawn again.
TEST(MatchHUDDisplay, ABoostOnlyFrameRedrawsOnlyTheInstrumentPlatesTrack)
{
    HUDWindow w({1280, 800});
    HUDSnapshot s = base(9, 10);
    s.boostFraction = 0.503;
    w.hud->update(s);
    w.window.display();
    // A second display with nothing changed settles the window, so that the next frame has only
    // the boost change to draw.
    w.window.display();
    s.boostFraction = 0.507; // still "BOOST 50%"
    w.hud->update(s);
    w.window.display();
    const auto& stats = w.window.lastFrameStats();
    EXPECT_EQ(stats.viewsDrawn, 1);
    Rect track = w.hud->trackFrame(2);
    double scale = w.window.backingScale();
    // The allowance is the track in device pixels, rounded up, plus one pixel on every side. A
    // track of 100 by 8 points at scale 2 may upload at most 202 * 18 = 3636 pixels.
    EXPECT_LE(stats.pixelsUploaded,
              long((std::ceil(track.width() * scale) + 2) * (std::ceil(track.height() * scale) + 2)));
    EXPECT_GT(stats.pixelsUploaded, 0);
    s.boostFraction = 0.52; // "BOOST 52%"
    w.hud->update(s);
    w.window.display();
    // Going from 50% to 52% changes the text as well, so the label is drawn along with the track.
    EXPECT_EQ(w.window.lastFrameStats().viewsDrawn, 2);
    // A frame that changes nothing draws nothing.
    w.hud->update(s);
    w.window.display();
    EXPECT_EQ(w.window.lastFrameStats().viewsDrawn, 0);
}

} // namespace
} // namespace clanktide
