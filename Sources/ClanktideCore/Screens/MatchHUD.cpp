/*
 * Turns match snapshots into an on-screen overlay made of text widgets and small painted layers. A
 * snapshot enters through update, which feeds the presentation memory, stores the snapshot,
 * rewrites the labels and marks just the layers whose inputs differ from the last record. Geometry
 * takes a separate path: layout sizes the coordinate space, stores the panel and track rectangles,
 * fits the fonts and places the layers. Painting reads the stored snapshot, presentation memory
 * and rectangles and changes none of them, so both paths must have run before a layer shows
 * anything useful.
 */
#include "ClanktideCore/Screens/MatchHUD.hpp"

#include "ClanktideCore/Model/Hazards/HazardLayout.hpp"
#include "ClanktideCore/Screens/BrandMark.hpp"
#include "ClanktideCore/Screens/BroadcastButton.hpp"
#include "ClanktideCore/Screens/BroadcastStyle.hpp"
#include "ClanktideCore/Screens/HUDFormat.hpp"
#include "ClanktideCore/Screens/MachineCard.hpp"
#include "ClanktideCore/Theme/PitTheme.hpp"
#include "Platform/Graphics/Canvas.hpp"
#include "Platform/Graphics/TextStyle.hpp"
#include "Platform/Shell/ImageView.hpp"
#include "Platform/Shell/Label.hpp"
#include "Platform/Shell/Window.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace clanktide {

using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Size;
using platform::graphics::Canvas;
using platform::graphics::Color;
using platform::graphics::Font;
using platform::graphics::FontWeight;
using platform::graphics::TextAlignment;
using platform::shell::ImageView;
using platform::shell::Label;
using platform::shell::View;

// One of the HUD's three plates: a small layer of its own that paints its part of the HUD's
// drawing. Its bounds are its frame, so it draws in the HUD's coordinates.
class MatchHUDPlate : public View {
public:
    // The plate keeps a plain reference to the HUD that owns it, so it must not be drawn after
    // that HUD is gone.
    MatchHUDPlate(const MatchHUD& hud, MatchHUD::Part part) : hud_(hud), part_(part) { setFlipped(true); }

    // Moves the plate; a plate that stays put keeps its pixels.
    void place(Rect rect)
    {
        // Layout calls this on every pass, and the early return spares a repaint when nothing
        // moved. Both rectangles are compared because drawing depends on the bounds origin as well
        // as on the frame.
        if (rect == frame() && rect == bounds()) return;
        setFrame(rect);
        setBounds(rect);
        setNeedsDisplay();
    }
    void draw(Canvas& canvas, Rect) override { hud_.paint(part_, canvas); }
    bool drawsContent() const override { return true; }
    // Plates lie over much of the arena, so they never offer themselves as a click target.
    View* hitTest(Point) override { return nullptr; }

private:
    const MatchHUD& hud_;
    MatchHUD::Part part_;
};

namespace {

constexpr double clockWidth = 88;
constexpr Size announcementSize{340, 108};

HUDSnapshot initialSnapshot()
{
    // Placeholder state that the constructor pushes through update, so that the labels hold text
    // before the first real snapshot arrives.
    return HUDSnapshot("KILNJAW", "SLAGBAR", 100, 100, 120, 1, 0, "WEAPON READY", false, false, 100, 100, 0,
                       0, HUDMatchPhase::fight, 0, std::nullopt, std::nullopt, {}, {}, {});
}

std::shared_ptr<Label> makeLabel(TextAlignment alignment = TextAlignment::left)
{
    auto label = std::make_shared<Label>();
    label->setTextColor(BroadcastStyle::cream());
    label->setAlignment(alignment);
    return label;
}

// The process-wide portraits of the machine cards.
platform::shell::Image sharedPortrait(BotKind kind)
{
    // A kind without a portrait becomes an empty image, the same result a custom lookup is
    // expected to give.
    auto portrait = MachineCard::portrait(BotSelection{kind});
    return portrait ? *portrait : platform::shell::Image{};
}

// The accessibility label of a view, set only when it changes (a change is announced).
void setLabel(View& view, const std::string& label)
{
    if (view.accessibility().label != label) view.setAccessibilityLabel(label);
}

// The corners must be given in order around the outline; swapping two neighbours would make the
// shape cross itself.
void fillQuad(Canvas& canvas, Point a, Point b, Point c, Point d)
{
    std::array<Point, 4> points{a, b, c, d};
    canvas.fill(Path::polygon(points));
}

} // namespace

// An empty lookup is replaced by the shared portraits here, so updatePortrait can call portraits_
// without testing it.
MatchHUD::MatchHUD(Rect frame, PortraitLookup portraits)
    : View(frame), snapshot_(initialSnapshot()),
      portraits_(portraits ? std::move(portraits) : sharedPortrait),
      announcementFont_(PitTheme::font(40, FontWeight::bold)),
      detailFont_(PitTheme::font(14, FontWeight::semibold))
{
    setFlipped(true);
    setOpaque(false);

    playerPortrait_ = std::make_shared<ImageView>();
    rivalPortrait_ = std::make_shared<ImageView>();
    for (auto* portrait : {&playerPortrait_, &rivalPortrait_})
        (*portrait)->setAccessibilityHidden(true);
    player_ = makeLabel();
    opponent_ = makeLabel(TextAlignment::right);
    playerHP_ = makeLabel();
    opponentHP_ = makeLabel(TextAlignment::right);
    playerRole_ = makeLabel();
    opponentRole_ = makeLabel(TextAlignment::right);
    Font roleFont = PitTheme::font(9, FontWeight::semibold);
    playerRole_->setFont(roleFont);
    opponentRole_->setFont(roleFont);
    brandMark_ = std::make_shared<BrandMarkView>();
    clock_ = makeLabel(TextAlignment::center);
    round_ = makeLabel(TextAlignment::center);
    boost_ = makeLabel();
    shield_ = makeLabel();
    attack_ = makeLabel();
    pauseButton_ = BroadcastStyle::button("PAUSE", false);
    // The callback is looked up at click time, so onPause may be set or replaced after
    // construction, and a click without one does nothing. The same callback serves both button
    // titles: the HUD does not switch state itself but waits for a snapshot with a new paused
    // value.
    pauseButton_->onAction = [this](platform::shell::Control&) {
        if (onPause) onPause();
    };

    scorebugPlate_ = std::make_shared<MatchHUDPlate>(*this, Part::scorebug);
    instrumentPlate_ = std::make_shared<MatchHUDPlate>(*this, Part::instruments);
    announcementPlate_ = std::make_shared<MatchHUDPlate>(*this, Part::announcement);
    announcementPlate_->setHidden(true);
    playerBar_ = std::make_shared<MatchHUDPlate>(*this, Part::playerBar);
    opponentBar_ = std::make_shared<MatchHUDPlate>(*this, Part::opponentBar);
    boostBar_ = std::make_shared<MatchHUDPlate>(*this, Part::boostBar);
    fuelBar_ = std::make_shared<MatchHUDPlate>(*this, Part::fuelBar);
    fuelBar_->setHidden(true);
    // The plates lie under every widget, as the HUD's own drawing would.
    for (const auto& plate : {scorebugPlate_, instrumentPlate_, announcementPlate_, playerBar_, opponentBar_,
                              boostBar_, fuelBar_})
        addSubview(plate);
    // The explicit list type converts labels, image views and the button to one pointer type so
    // that a single loop can add them.
    for (const std::shared_ptr<View>& widget : std::initializer_list<std::shared_ptr<View>>{
             player_, opponent_, playerHP_, opponentHP_, playerRole_, opponentRole_, brandMark_, clock_,
             round_, boost_, shield_, attack_, pauseButton_, playerPortrait_, rivalPortrait_})
        addSubview(widget);

    playerRole_->setAccessibilityIdentifier("clanktide-player-role");
    opponentRole_->setAccessibilityIdentifier("clanktide-opponent-role");
    boost_->setAccessibilityIdentifier("clanktide-boost");
    attack_->setAccessibilityIdentifier("clanktide-weapon-status");
    pauseButton_->setAccessibilityIdentifier("clanktide-pause");

    // This has to come last, because update dereferences the widgets and plates created above. It
    // also fills the drawn_ record, whose starting values of -1 match no real state.
    HUDSnapshot first = snapshot_;
    update(first);
}

MatchHUD::~MatchHUD() = default;

void MatchHUD::didMoveToWindow()
{
    // The window's backing scale decides where the plates' pixels fall.
    setNeedsLayout();
}

// --- Panels --------------------------------------------------------------------------------

std::pair<Rect, Rect> MatchHUD::panelFrames(Size size)
{
    double w = size.width, h = size.height;
    // Written as a negated comparison so that NaN is rejected along with zero and negative sides;
    // infinity needs the separate test.
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return {Rect(), Rect()};
    auto screws = HazardLayout::screwCenters(size);
    auto rows = HazardLayout::spikeRows(size);
    // Sorting by x makes entry 0 the left one and entry 1 the next to its right, whatever order
    // HazardLayout returns. Both lists must hold at least two entries.
    std::sort(screws.begin(), screws.end(), [](Point a, Point b) { return a.x < b.x; });
    std::sort(rows.begin(), rows.end(), [](Rect a, Rect b) { return a.minX() < b.minX(); });
    // The scorebug takes the distance between the two screw centres less 200, held between 1 and
    // 560. Centres 700 apart give 500, while centres 900 apart would give 700 and are capped at
    // 560. The lower limit of 1 matters because paint takes a zero width to mean that no layout
    // has happened yet.
    double sw = std::min(std::max(screws[1].x - screws[0].x - 176 - 24, 1.0), 560.0);
    // The instrument plate is measured between the facing edges of the two spike rows rather than
    // their centres, less 24, and held between 1 and 340.
    double iw = std::min(std::max(rows[1].minX() - rows[0].maxX() - 24, 1.0), 340.0);
    // Both panels are centred horizontally. With a height of 800 the instrument plate starts at
    // 800 - 32 - 44 = 724 and ends at 768, which leaves the rail clearance below it.
    return {Rect((w - sw) / 2, 0, sw, 64), Rect((w - iw) / 2, h - railClearance - 44, iw, 44)};
}

double MatchHUD::presentationScale(Size size)
{
    if (!(size.width > 0) || !(size.height > 0)) return 1;
    // The smaller ratio lets the whole design fit. A 1920 by 1000 view has ratios 1.5 and 1.25, so
    // the scale is 1.25.
    return std::min(size.width / designSize.width, size.height / designSize.height);
}

Rect MatchHUD::announcementFrame() const
{
    // Derived from the current bounds on each call, so layout and paint agree without a stored
    // copy. In bounds of 1280 by 800 the plate starts at x 470 and y 346.
    Rect b = bounds();
    return {b.midX() - announcementSize.width / 2, b.midY() - announcementSize.height / 2,
            announcementSize.width, announcementSize.height};
}

Rect MatchHUD::trackFrame(int index) const
{
    // Any index other than 0, 1 or 2 falls through to the fuel track.
    switch (index) {
    case 0:
        return playerTrack_;
    case 1:
        return opponentTrack_;
    case 2:
        return boostTrack_;
    default:
        return fuelTrack_;
    }
}

Label& MatchHUD::nameLabel(HUDCombatantSlot side) const
{
    return side == HUDCombatantSlot::player ? *player_ : *opponent_;
}
Label& MatchHUD::roleLabel(HUDCombatantSlot side) const
{
    return side == HUDCombatantSlot::player ? *playerRole_ : *opponentRole_;
}
Label& MatchHUD::hpLabel(HUDCombatantSlot side) const
{
    return side == HUDCombatantSlot::player ? *playerHP_ : *opponentHP_;
}
ImageView& MatchHUD::portraitView(HUDCombatantSlot side) const
{
    return side == HUDCombatantSlot::player ? *playerPortrait_ : *rivalPortrait_;
}

// --- Update --------------------------------------------------------------------------------

void MatchHUD::updatePortrait(HUDCombatantSlot side, const std::string& name)
{
    // A missing portrait is asked for again only when the name changes, not every frame.
    int index = side == HUDCombatantSlot::player ? 0 : 1;
    // The flag is needed besides the name because the stored name starts out empty: without it, a
    // first request with an empty name would look already answered.
    if (portraitAsked_[index] && portraitName_[index] == name) return;
    portraitAsked_[index] = true;
    portraitName_[index] = name;
    std::string lower(name);
    // Lower-casing turns a display name such as KILNJAW into kilnjaw before the lookup. The cast
    // is required because tolower has undefined behaviour for negative char values.
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    auto kind = BotKind::fromRawValue(lower);
    // An unknown name sets an empty image, so the previous machine's portrait does not stay beside
    // the new name.
    portraitView(side).setImage(kind ? portraits_(*kind) : platform::shell::Image{});
}

void MatchHUD::updateSide(HUDCombatantSlot side)
{
    // Reads snapshot_ and presentation_, so update must have refreshed both before calling this.
    bool isPlayer = side == HUDCombatantSlot::player;
    const HUDSnapshot& s = snapshot_;
    const std::string& name = isPlayer ? s.playerName : s.opponentName;
    Label& nameView = nameLabel(side);
    Label& role = roleLabel(side);
    nameView.setText(name);

    const auto& event = isPlayer ? presentation_.playerEvent : presentation_.opponentEvent;
    const auto& condition = isPlayer ? s.playerCondition : s.opponentCondition;
    // Starting from 1 on each call restores full opacity once a call-out ends or a condition
    // replaces it. The role line shows a condition first, then a recent event, and the machine's
    // role only when there is neither.
    double alpha = 1;
    if (condition) {
        role.setText(*condition);
    } else if (event) {
        text_.assign(HUDFormat::calloutText(event->kind));
        role.setText(text_);
        // The fade is computed from match simulation time, not wall-clock time, so it holds still
        // whenever that time does.
        alpha = HUDFormat::calloutAlpha(event->simulationTime, s.matchSimulationTime);
    } else {
        text_.assign(HUDFormat::roleLabel(name));
        role.setText(text_);
    }
    role.setAlpha(alpha);

    std::string& labelled = accessibilityName_[isPlayer ? 0 : 1];
    // The spoken label is rebuilt only for a new name or when the label is still empty, which
    // spares the formatting on a steady frame.
    if (labelled != name || nameView.accessibility().label.empty()) {
        labelled = name;
        HUDFormat::nameAccessibilityLabel(label_, name);
        setLabel(nameView, label_);
    }

    if (isPlayer)
        HUDFormat::playerHPText(text_, s.playerHP);
    else
        HUDFormat::opponentHPText(text_, s.opponentHP);
    hpLabel(side).setText(text_);
}

void MatchHUD::update(const HUDSnapshot& snapshot)
{
    // 1. Portraits.
    updatePortrait(HUDCombatantSlot::player, snapshot.playerName);
    updatePortrait(HUDCombatantSlot::opponent, snapshot.opponentName);

    // 2. The presentation memory, then the snapshot is kept.
    presentation_.update(snapshot);
    // A caller may pass the reference returned by snapshot(), in which case there is nothing to
    // copy. The presentation memory is updated first, while snapshot_ still holds the previous
    // state.
    if (&snapshot != &snapshot_) snapshot_ = snapshot;
    const HUDSnapshot& s = snapshot_;

    // 3–8. Names, roles, call-outs, conditions, HP.
    updateSide(HUDCombatantSlot::player);
    updateSide(HUDCombatantSlot::opponent);

    // 9. Clock.
    HUDFormat::clockText(text_, s.secondsRemaining);
    clock_->setText(text_);
    clock_->setTextColor(HUDFormat::clockColor(s.secondsRemaining, s.matchOver));

    // 10. Status caption.
    round_->setText(HUDFormat::statusCaption(s, fightLabel_));

    // 11–12. Boost and shield.
    HUDFormat::boostText(text_, s.boostFraction);
    boost_->setText(text_);
    HUDFormat::shieldText(text_, s.shieldSecondsRemaining);
    shield_->setText(text_);
    shield_->setTextColor(HUDFormat::shieldColor(s.shieldSecondsRemaining));

    // 13. Weapon line; its font fitting depends on the text.
    HUDFormat::weaponLine(text_, s);
    // Only this line asks for a new layout, because layout fits its font to the actual text. Boost
    // and shield are fitted to fixed sample texts, so their changing numbers need no new layout.
    if (text_ != attack_->text()) {
        attack_->setText(text_);
        setNeedsLayout();
    }
    attack_->setTextColor(HUDFormat::weaponLineColor(s));
    setLabel(*attack_, attack_->text());

    // 14. The HUD's own help: what is announced and called out.
    help_.clear();
    // Joins the non-empty parts with a full stop and a space, so A, an empty part and B become "A.
    // B" with no stray separator.
    auto add = [this](std::string_view part) {
        if (part.empty()) return;
        if (!help_.empty()) help_.append(". ");
        help_.append(part);
    };
    add(presentation_.announcement);
    add(presentation_.announcementDetail);
    if (presentation_.playerEvent) add(HUDFormat::calloutText(presentation_.playerEvent->kind));
    if (presentation_.opponentEvent) add(HUDFormat::calloutText(presentation_.opponentEvent->kind));
    if (accessibility_.help != help_) setAccessibilityHelp(help_);

    // 15. Pause button.
    pauseButton_->setTitle(s.paused ? "RESUME" : "PAUSE");
    setLabel(*pauseButton_, s.paused ? "Resume Match" : "Pause Match");
    // Once the match is over or its result is showing, the button is disabled, whatever title it
    // carries.
    pauseButton_->setEnabled(!(s.matchOver || s.matchPhase == HUDMatchPhase::result));

    // 16. Redraw what changed.
    markChangedPlates();
}

// Compares the values paint would use now with those recorded last time. The scorebug and
// instrument plates are absent because their painting depends only on layout, and place marks them
// when they move. Anything new that paint reads from the snapshot must be compared here too, or
// its layer will go stale.
void MatchHUD::markChangedPlates()
{
    const HUDSnapshot& s = snapshot_;
    double playerBar = HUDFormat::hpFraction(s.playerHP, s.playerMaxHP);
    double opponentBar = HUDFormat::hpFraction(s.opponentHP, s.opponentMaxHP);
    if (playerBar != drawn_.playerBar) playerBar_->setNeedsDisplay();
    if (opponentBar != drawn_.opponentBar) opponentBar_->setNeedsDisplay();
    drawn_.playerBar = playerBar;
    drawn_.opponentBar = opponentBar;

    double boostBar = HUDFormat::barFraction(s.boostFraction);
    if (boostBar != drawn_.boostBar) boostBar_->setNeedsDisplay();
    drawn_.boostBar = boostBar;
    const auto& flame = s.playerSystems.flame;
    // A missing flame system counts as fraction 0, the same as an empty one, so its presence is
    // compared separately. The operable flag is compared because it changes the bar's colour while
    // the fraction stays the same.
    double fuelBar = flame ? HUDFormat::barFraction(flame->fuelFraction) : 0;
    bool operable = flame && flame->isOperable;
    if (bool(flame) != drawn_.hasFuel || fuelBar != drawn_.fuelBar || operable != drawn_.fuelOperable)
        fuelBar_->setNeedsDisplay();
    fuelBar_->setHidden(!flame);
    drawn_.hasFuel = bool(flame);
    drawn_.fuelBar = fuelBar;
    drawn_.fuelOperable = operable;

    // The value 2 means no winner and must stay different from the integer value of each combatant
    // slot. The recorded accent starts at -1, so the first update always enters the branch below
    // and sets the plate's visibility.
    int accent = presentation_.winner ? int(*presentation_.winner) : 2;
    if (presentation_.announcement != drawn_.announcement ||
        presentation_.announcementDetail != drawn_.detail || accent != drawn_.accent) {
        drawn_.announcement = presentation_.announcement;
        drawn_.detail = presentation_.announcementDetail;
        drawn_.accent = accent;
        announcementPlate_->setHidden(drawn_.announcement.empty());
        announcementPlate_->setNeedsDisplay();
    }
}

// --- Layout --------------------------------------------------------------------------------

void MatchHUD::layout()
{
    Size size = frame().size;
    // A view without area keeps its previous geometry, which also avoids dividing by a zero scale
    // below.
    if (!(size.width > 0) || !(size.height > 0)) return;
    double s = presentationScale(size);
    // Only one side is sure to match the design size; the other grows to fill the view. A 1920 by
    // 1000 frame at scale 1.25 gets bounds of 1536 by 800, so positions must come from bounds and
    // not from designSize.
    Size design{size.width / s, size.height / s};
    if (bounds().size != design) setBoundsSize(design);

    auto [score, instruments] = panelFrames(bounds().size);
    scorebugFrame_ = score;
    instrumentFrame_ = instruments;

    HUDFormat::ScorebugLayout top = HUDFormat::scorebugLayout(score, bounds());
    half_ = top.half;
    player_->setFont(PitTheme::font(16, FontWeight::bold));
    opponent_->setFont(player_->font());
    playerHP_->setFont(PitTheme::font(12, FontWeight::semibold));
    opponentHP_->setFont(playerHP_->font());
    clock_->setFont(PitTheme::font(28, FontWeight::semibold));
    round_->setFont(PitTheme::font(9, FontWeight::semibold));
    playerPortrait_->setFrame(top.playerPortrait);
    rivalPortrait_->setFrame(top.rivalPortrait);
    player_->setFrame(top.player);
    playerRole_->setFrame(top.playerRole);
    playerHP_->setFrame(top.playerHP);
    opponent_->setFrame(top.opponent);
    opponentRole_->setFrame(top.opponentRole);
    opponentHP_->setFrame(top.opponentHP);
    brandMark_->setFrame(top.brandMark);
    round_->setFrame(top.round);
    clock_->setFrame(top.clock);
    // The tracks are stored because paint draws the bars from them later, outside any layout pass.
    playerTrack_ = top.playerTrack;
    opponentTrack_ = top.opponentTrack;

    HUDFormat::InstrumentLayout bottom = HUDFormat::instrumentLayout(instruments);
    Font instrumentFont = PitTheme::font(12, FontWeight::semibold);
    boost_->setFrame(bottom.boost);
    shield_->setFrame(bottom.shield);
    boostTrack_ = bottom.boostTrack;
    attack_->setFrame(bottom.attack);
    fuelTrack_ = bottom.fuelTrack;
    pauseButton_->setFrame(bottom.pause);
    // "RESUME" is wider than the narrow button's 46 points at 12 points: both titles shrink to
    // fit rather than being cut.
    double titleRoom = std::max(bottom.pauseWidth - 2 * pauseButton_->look().sideInset, 0.0);
    // Measuring the wider of the two titles keeps the font size the same when the button switches
    // between them.
    double titleWidth = std::max(instrumentFont.advance("PAUSE"), instrumentFont.advance("RESUME"));
    // Text width is taken to grow in proportion to font size. If the wider title measures 50 in a
    // room of 46, 46 * 12 / 50 = 11.04 is floored to 11. At a width of 70 the result would be 7,
    // so the minimum of 9 applies.
    double titleSize = titleWidth > titleRoom && titleWidth > 0
                           ? std::max(std::floor(titleRoom * instrumentFont.size() / titleWidth), 9.0)
                           : instrumentFont.size();
    pauseButton_->setFont(titleSize == instrumentFont.size() ? instrumentFont
                                                             : instrumentFont.withSize(titleSize));
    // Long lines shrink to fit, down to 9 points; below that they are cut.
    std::pair<Label*, std::string_view> fitted[] = {
        {boost_.get(), "BOOST 100%"}, {shield_.get(), "SHIELD 10s"}, {attack_.get(), attack_->text()}};
    for (auto [label, sample] : fitted) {
        double width = instrumentFont.advance(sample);
        double size = HUDFormat::fittedFontSize(width, label->frame().width(), instrumentFont.size());
        label->setFont(size == instrumentFont.size() ? instrumentFont : instrumentFont.withSize(size));
    }

    // Plate layers start on whole device pixels, so their edges land where they are drawn.
    double pixels = s * (window() ? window()->backingScale() : 1);
    // Rounds outwards so that a layer always covers its drawing. At 2.5 pixels per unit, edges at
    // 10.1 and 20.1 fall on 25.25 and 50.25, become 25 and 51, and return as 10 and 20.4. The 1e-6
    // tolerance stops floating-point noise on an edge that is already whole from adding a pixel.
    auto onPixels = [pixels](Rect r) {
        if (!(r.width() > 0) || !(r.height() > 0)) return r;
        double x0 = std::floor(r.minX() * pixels + 1e-6), y0 = std::floor(r.minY() * pixels + 1e-6);
        double x1 = std::ceil(r.maxX() * pixels - 1e-6), y1 = std::ceil(r.maxY() * pixels - 1e-6);
        return Rect(x0 / pixels, y0 / pixels, (x1 - x0) / pixels, (y1 - y0) / pixels);
    };
    // Only the layers get the rounded rectangles; paint keeps using the exact ones, so the drawing
    // itself does not shift.
    scorebugPlate_->place(onPixels(score));
    instrumentPlate_->place(onPixels(instruments));
    announcementPlate_->place(onPixels(announcementFrame()));
    playerBar_->place(onPixels(playerTrack_));
    opponentBar_->place(onPixels(opponentTrack_));
    boostBar_->place(onPixels(boostTrack_));
    fuelBar_->place(onPixels(fuelTrack_));
}

// --- Drawing -------------------------------------------------------------------------------

void MatchHUD::draw(Canvas& canvas, Rect)
{
    // The order repeats the stacking of the layers: panels first, bars over them, and the
    // announcement on top.
    paint(Part::scorebug, canvas);
    paint(Part::instruments, canvas);
    for (Part bar : {Part::playerBar, Part::opponentBar, Part::boostBar, Part::fuelBar})
        paint(bar, canvas);
    if (!presentation_.announcement.empty()) paint(Part::announcement, canvas);
}

void MatchHUD::paint(Part part, Canvas& canvas) const
{
    // Before the first layout the rectangles are empty, so there is nothing to draw.
    if (!(scorebugFrame_.width() > 0)) return;
    const HUDSnapshot& s = snapshot_;
    Rect score = scorebugFrame_;
    double x = score.minX(), y = score.minY(), w = score.width(), maxX = score.maxX(), maxY = score.maxY();
    double mid = bounds().midX(), half = half_;
    auto bar = [&canvas](Rect track, double fraction, const Color& colour, bool fromRight) {
        canvas.setFillColor(BroadcastStyle::line());
        canvas.fillRect(track);
        double filled = track.width() * fraction;
        // The negated test also stops a NaN fraction, leaving just the empty track.
        if (!(filled > 0)) return;
        canvas.setFillColor(colour);
        // A bar filled from the right keeps its right end fixed and shrinks towards it. On a track
        // from 100 to 300, a fraction of 0.25 fills 50 units, from 250 to 300.
        canvas.fillRect(
            {fromRight ? track.maxX() - filled : track.minX(), track.minY(), filled, track.height()});
    };

    switch (part) {
    case Part::scorebug: {
        canvas.setFillColor(BroadcastStyle::ink());
        canvas.fillRect(score);
        // The wings slant outwards towards the bottom; the centre plate narrows.
        canvas.setFillColor(BroadcastStyle::steel());
        // The wing's inner edge moves from half + 6 at the top to half - 8 at the bottom, so a
        // half of 200 gives 206 and 192. The next call mirrors it from the right edge; change the
        // two together.
        fillQuad(canvas, {x, y}, {x + half + 6, y}, {x + half - 8, maxY}, {x, maxY});
        fillQuad(canvas, {maxX - half - 6, y}, {maxX, y}, {maxX, maxY}, {maxX - half + 8, maxY});
        // The centre plate is 88 wide at the top and 72 at the bottom.
        fillQuad(canvas, {mid - clockWidth / 2, y}, {mid + clockWidth / 2, y}, {mid + 36, maxY},
                 {mid - 36, maxY});
        canvas.setFillColor(BroadcastStyle::line());
        // The bottom rule and the side strips come after the wings, which would otherwise cover
        // them.
        canvas.fillRect({x, maxY - 1, w, 1});
        canvas.setFillColor(BroadcastStyle::cream());
        canvas.fillRect({x, y, 3, score.height()});
        canvas.setFillColor(PitTheme::orange());
        canvas.fillRect({maxX - 3, y, 3, score.height()});
        break;
    }
    case Part::playerBar:
        bar(playerTrack_, HUDFormat::hpFraction(s.playerHP, s.playerMaxHP), BroadcastStyle::cream(), false);
        break;
    case Part::opponentBar:
        bar(opponentTrack_, HUDFormat::hpFraction(s.opponentHP, s.opponentMaxHP), PitTheme::orange(), true);
        break;
    case Part::boostBar:
        bar(boostTrack_, HUDFormat::barFraction(s.boostFraction), BroadcastStyle::ready(), false);
        break;
    case Part::fuelBar:
        // Without a flame system not even the empty track is drawn, which matches the hidden
        // layer.
        if (const auto& flame = s.playerSystems.flame)
            bar(fuelTrack_, HUDFormat::barFraction(flame->fuelFraction),
                flame->isOperable ? BroadcastStyle::ready() : BroadcastStyle::muted(), false);
        break;
    case Part::instruments: {
        Rect plate = instrumentFrame_;
        canvas.setFillColor(BroadcastStyle::ink());
        canvas.fillRect(plate);
        canvas.setFillColor(BroadcastStyle::line());
        canvas.fillRect({plate.minX(), plate.minY(), plate.width(), 1});
        break;
    }
    case Part::announcement: {
        if (presentation_.announcement.empty()) break;
        const auto& winner = presentation_.winner;
        // The accent depends on who won, and it colours both the top strip and the headline. The
        // detail line stays cream.
        const Color& accent = !winner                               ? BroadcastStyle::cream()
                              : *winner == HUDCombatantSlot::player ? BroadcastStyle::ready()
                                                                    : BroadcastStyle::coral();
        Rect plate = announcementFrame();
        canvas.setFillColor(BroadcastStyle::ink());
        canvas.fillRect(plate);
        canvas.setFillColor(accent);
        canvas.fillRect({plate.minX(), plate.minY(), plate.width(), 4});
        platform::graphics::TextStyle style;
        style.alignment = TextAlignment::center;
        style.font = announcementFont_;
        style.color = accent;
        // The text box is 316 wide, which is the plate's 340 less a margin of 12 on each side. It
        // spans 10 to 70 from the plate's top, and the detail line spans 79 to 99 of the 108, so
        // the two cannot overlap.
        platform::graphics::drawText(canvas, presentation_.announcement,
                                     {plate.minX() + 12, plate.minY() + 10, 316, 60}, style);
        if (!presentation_.announcementDetail.empty()) {
            style.font = detailFont_;
            style.color = BroadcastStyle::cream();
            platform::graphics::drawText(canvas, presentation_.announcementDetail,
                                         {plate.minX() + 12, plate.maxY() - 29, 316, 20}, style);
        }
        break;
    }
    }
}

// --- Input ---------------------------------------------------------------------------------

View* MatchHUD::hitTest(Point pointInSuperview)
{
    if (isHidden()) return nullptr;
    // The base class searches the subviews, and the result counts only if it is the button itself.
    // A hit on any other widget, or on the HUD's own area, is reported as no hit.
    View* hit = View::hitTest(pointInSuperview);
    return hit == pauseButton_.get() ? hit : nullptr;
}

} // namespace clanktide
