/*
 * Builds the quick-play panel once and afterwards only updates it. The controller pushes state
 * through show(), which stores the phase and selection, refreshes texts and marks, and requests a
 * layout. Clicks and arrow keys don't change the stored selection themselves: they call the on...
 * callbacks, and the change comes back through show(). layout() gets its frames from
 * LauncherLayout and records the column count that navigate() uses for the up and down arrows. A
 * pending-reveal flag links show() and layout(), so the chosen tile is scrolled into view once
 * frames are known.
 */
#include "Clanktide/Launcher/OverlayControls.hpp"

#include "Clanktide/Launcher/KeyHelpView.hpp"
#include "Clanktide/Launcher/LauncherText.hpp"
#include "Clanktide/Launcher/PitInk.hpp"
#include "ClanktideCore/Screens/BrandMark.hpp"
#include "Platform/Graphics/Canvas.hpp"
#include "Platform/Shell/Window.hpp"

#include <algorithm>
#include <cmath>

namespace clanktide {

using namespace platform::geometry;
using platform::graphics::Color;
using platform::graphics::Font;
using platform::graphics::FontWeight;
using platform::graphics::TextAlignment;
using platform::shell::Control;
using platform::shell::KeyEvent;
using platform::shell::Label;
namespace KeyCode = platform::shell::KeyCode;

namespace {

std::shared_ptr<Label> label(const std::string& text, const Font& font, Color color,
                             TextAlignment alignment = TextAlignment::left)
{
    auto l = std::make_shared<Label>(text);
    l->setFont(font);
    l->setTextColor(color);
    l->setAlignment(alignment);
    return l;
}

// Compares the size alone, so repeated layouts don't build a new font. A call that changes just
// the weight has no effect.
void setFontSize(Label& l, double size, FontWeight weight)
{
    if (l.font().size() != size) l.setFont(PitTheme::font(size, weight));
}

const char* onOff(bool on) { return on ? "1" : "0"; }

} // namespace

const Color& OverlayControls::surface() { return PitInk::base(); }

OverlayControls::OverlayControls(Rect frame) : View(frame)
{
    using Style = PitButton::Style;
    setOpaque(true);
    setAccessibilityIdentifier("clanktide-quick-controls");
    setAccessibilityRole(platform::shell::AccessibilityRole::group);
    setAccessibilityLabel("Quick Play");

    vorkaButton_ = std::make_shared<PitButton>("Vorka", Style::utility);
    brand_ = label("CLANKTIDE", PitTheme::display(30), Color::white());
    rosterHeading_ = label("Select machine", PitTheme::font(19, FontWeight::bold), Color::white());
    count_ = label("", PitTheme::font(11, FontWeight::semibold), PitInk::muted(), TextAlignment::right);
    hint_ = label("Arrows choose · ↵ fight", PitTheme::font(11, FontWeight::regular), PitInk::muted());
    card_ = std::make_shared<MachineCard>();
    ability_ = label("", PitTheme::font(17, FontWeight::bold), Color::white());
    detail_ = label("", PitTheme::font(13, FontWeight::regular), PitInk::muted());
    detail_->setWraps(true);
    detail_->setAccessibilityIdentifier("clanktide-match-summary");
    specialKey_ =
        label("PRESS E", PitTheme::font(10, FontWeight::semibold), PitInk::muted(), TextAlignment::right);
    matchLabel_ = label("Match", PitTheme::font(12, FontWeight::semibold), PitInk::muted());
    displayLabel_ = label("Display", PitTheme::font(12, FontWeight::semibold), PitInk::muted());

    const char* formatTitles[] = {"Sparring", "Circuit"};
    const char* formatTips[] = {"Fight one opponent.", "Fight three opponents in succession."};
    for (int k = 0; k < 2; ++k) {
        // The tag carries the meaning of the chip: changeFormat reads 1 as circuit, and show()
        // compares the same index with formatIndex. Reordering the titles means changing both.
        auto chip = std::make_shared<PitButton>(formatTitles[k], Style::choice);
        chip->setTag(k);
        chip->setToolTip(formatTips[k]);
        chip->onAction = [this](Control& c) { changeFormat(c.tag()); };
        format_[std::size_t(k)] = chip;
    }
    const char* modeTitles[] = {"Overlay", "Clear overlay", "Window"};
    const char* modeTips[] = {"Fight over your desktop with arena markings.",
                              "Fight over your desktop with the arena floor hidden.",
                              "Fight inside a separate game window."};
    for (int k = 0; k < 3; ++k) {
        // These tags follow modeIndex in LauncherText and are decoded again in changeMode, so the
        // order of the titles is fixed by both.
        auto chip = std::make_shared<PitButton>(modeTitles[k], Style::choice);
        chip->setTag(k);
        chip->setToolTip(modeTips[k]);
        chip->onAction = [this](Control& c) { changeMode(c.tag()); };
        modes_[std::size_t(k)] = chip;
    }

    // This title and the secondary one are placeholders until the first show() replaces them by
    // phase.
    primary_ = std::make_shared<PitButton>("Fight Vorka Bot", Style::action);
    primary_->setKeyEquivalent({"\r", 0});
    primary_->setAccessibilityIdentifier("clanktide-primary");
    primary_->onAction = [this](Control&) { fight(); };
    secondary_ = std::make_shared<PitButton>("Garage", Style::utility);
    secondary_->setAccessibilityIdentifier("clanktide-secondary");
    secondary_->onAction = [this](Control&) { secondaryAction(); };
    quit_ = std::make_shared<PitButton>("Quit", Style::utility);
    quit_->setAccessibilityIdentifier("clanktide-quit");
    quit_->onAction = [this](Control&) { exitGame(); };
    online_ = std::make_shared<PitButton>("Crossplay & drills", Style::utility);
    online_->setToolTip("Choose a rival, run a target or flank drill, or join online play.");
    online_->onAction = [this](Control&) { openCrossplay(); };
    controls_ = std::make_shared<PitButton>("Controls", Style::utility);
    controls_->onAction = [this](Control&) { openHelp(); };
    vorkaButton_->onAction = [this](Control&) { openVorka(); };

    popover_ = std::make_unique<platform::shell::Popover>();
    scroll_ = std::make_shared<platform::shell::ScrollView>();
    scroll_->setDrawsBackground(false);
    scroll_->setHasVerticalScroller(true);
    grid_ = std::make_shared<RosterGrid>();
    scroll_->setDocumentView(grid_);

    const auto& all = BotSelection::allCases();
    tiles_.reserve(all.size());
    // Tiles stand in allCases() order and each tag is its index there. pick, navigate, show and
    // the layout all rely on that one numbering.
    for (std::size_t i = 0; i < all.size(); ++i) {
        BotSelection machine = all[i];
        auto tile = std::make_shared<PitButton>(machine.displayName(), Style::tile);
        tile->setTag(int(i));
        tile->setAccessibilityLabel(machine.displayName() + ", " + std::string(machine.specialName()));
        tile->setAccessibilityIdentifier("machine-" + std::string(machine.rawValue()));
        tile->setToolTip(machine.weaponName() + " · " + std::string(machine.specialName()));
        tile->setAccessibilityValue("0");
        tile->onAction = [this](Control& c) { pick(c.tag()); };
        tiles_.push_back(tile);
    }

    // Back to front.
    for (const std::shared_ptr<View>& view : std::initializer_list<std::shared_ptr<View>>{
             brand_, rosterHeading_, count_, hint_, card_, ability_, detail_, specialKey_, matchLabel_,
             displayLabel_, primary_, secondary_, controls_, quit_, vorkaButton_, scroll_})
        addSubview(view);
    // Tiles belong to the scroll view's document, so they scroll together and their frames are in
    // the grid's coordinates, not the panel's.
    for (const auto& tile : tiles_)
        grid_->addSubview(tile);
    for (const auto& chip : format_)
        addSubview(chip);
    for (const auto& chip : modes_)
        addSubview(chip);
    addSubview(online_);

    companion_ = Companion::desktop();
}

OverlayControls::~OverlayControls()
{
    // The popover is anchored to the controls button, so it is closed while that button still
    // exists.
    if (popover_) popover_->close();
}

// --- State from the controller -------------------------------------------------------------

void OverlayControls::show(OverlayPhase phase, BotSelection selection, ArenaWindowMode mode,
                           const std::optional<std::string>& result,
                           const std::optional<HUDSnapshot>& snapshot, bool wantsCircuit,
                           const std::optional<ArenaCircuit>& circuit, bool clearFloor)
{
    // Taken before phase_ is overwritten, because both the reveal flag and the redraw at the end
    // depend on the old value.
    const bool phaseChanged = phase != phase_;
    // The flag is sticky: it stays set until a layout has scrolled to the tile, even if several
    // shows come first. A refresh with the same phase and selection doesn't set it, so the
    // player's own scrolling is left alone.
    selectionNeedsReveal_ = selectionNeedsReveal_ || phaseChanged || selection != selection_;
    phase_ = phase;
    selection_ = selection;
    const LauncherText text =
        LauncherText::of(phase, selection, mode, result, snapshot, wantsCircuit, circuit, clearFloor);

    // The first call fills the card whatever selection it reports. Later calls refill it only when
    // the machine changes, so frequent snapshot updates don't touch it.
    if (!cardShown_ || card_->selection() != text.cardMachine) {
        card_->show(text.cardMachine);
        cardShown_ = true;
    }

    const bool launcher = phase == OverlayPhase::launcher;
    // These views exist for choosing a match. The card, the ability and detail texts, the primary
    // and secondary buttons, Quit and Controls stay in every phase, and the Vorka button follows
    // setVorkaAvailable instead.
    for (const std::shared_ptr<View>& view : std::initializer_list<std::shared_ptr<View>>{
             scroll_, rosterHeading_, count_, hint_, specialKey_, matchLabel_, displayLabel_, online_})
        view->setHidden(!launcher);
    for (const auto& chip : format_)
        chip->setHidden(!launcher);
    for (const auto& chip : modes_)
        chip->setHidden(!launcher);

    if (launcher) {
        const auto& all = BotSelection::allCases();
        for (std::size_t i = 0; i < tiles_.size(); ++i) {
            PitButton& tile = *tiles_[i];
            // Portraits are fetched when the launcher is first shown. One that comes back empty
            // leaves the tile without a picture and is asked for again at the next launcher show.
            if (!tile.picture())
                if (auto portrait = MachineCard::portrait(all[i])) tile.setPicture(portrait);
            bool chosen = all[i] == selection;
            tile.setChosen(chosen);
            tile.setAccessibilityValue(onOff(chosen));
        }
        if (text.count) count_->setText(*text.count);
        if (text.specialKey) specialKey_->setText(*text.specialKey);
    }
    for (std::size_t k = 0; k < format_.size(); ++k) {
        bool chosen = int(k) == text.formatIndex;
        format_[k]->setChosen(chosen);
        format_[k]->setAccessibilityValue(onOff(chosen));
    }
    for (std::size_t k = 0; k < modes_.size(); ++k) {
        bool chosen = int(k) == text.modeIndex;
        modes_[k]->setChosen(chosen);
        modes_[k]->setAccessibilityValue(onOff(chosen));
    }

    secondary_->setTitle(text.secondaryTitle);
    secondary_->setAccessibilityLabel(text.secondaryTitle);
    ability_->setText(text.ability);
    detail_->setText(text.detail);
    primary_->setTitle(text.primaryTitle);
    primary_->setAccessibilityLabel(text.primaryTitle);

    // The view may not be in a window yet, so this is repeated at each show and takes hold once
    // there is one.
    if (auto* w = window()) w->setDefaultButton(primary_.get());
    setNeedsLayout();
    // The panel's own drawing changes only with the phase (the roster divider).
    if (phaseChanged) setNeedsDisplay();
}

std::string OverlayControls::matchSummary(const HUDSnapshot& snapshot, bool paused)
{
    return LauncherText::matchSummary(snapshot, paused);
}

void OverlayControls::setVorkaAvailable(bool available)
{
    vorkaButton_->setHidden(!available);
    // A hidden header button takes no room, so the buttons to its left have to move.
    setNeedsLayout();
}

// --- Keys ----------------------------------------------------------------------------------

bool OverlayControls::navigate(const KeyEvent& event)
{
    using namespace platform::shell;
    constexpr ModifierFlags held = shiftModifier | controlModifier | optionModifier | commandModifier;
    // False tells the caller the key was not used. Arrows are ignored here outside the launcher
    // and while the key help is open.
    if (isHiddenOrHasHiddenAncestor() || phase_ != OverlayPhase::launcher || isHelpShown()) return false;
    // An arrow with Shift, Control, Option or Command held is left to others. Different modifier
    // flags are not tested.
    if (event.modifierFlags & held) return false;

    const auto& all = BotSelection::allCases();
    auto found = std::find(all.begin(), all.end(), selection_);
    if (found == all.end()) return false;
    const int i = int(found - all.begin());
    int j;
    switch (event.keyCode) {
    case KeyCode::leftArrow:
        j = i - 1;
        break;
    case KeyCode::rightArrow:
        j = i + 1;
        break;
    case KeyCode::downArrow:
        // A vertical step is one row of the last layout. With 3 columns, Down from index 4 goes to
        // 7; with 2 columns it goes to 6. Left and right simply step by one, so Left from the
        // start of a row reaches the end of the row above.
        j = i + columnCount_;
        break;
    case KeyCode::upArrow:
        j = i - columnCount_;
        break;
    default:
        return false;
    }
    // A step off the grid counts as handled but changes nothing, so the selection doesn't wrap.
    // With 3 columns, Up from index 1 gives -2, and Down from index 13 of 15 gives 16.
    if (j < 0 || j >= int(tiles_.size())) return true;

    // The controller's show marks the tile chosen, and only a chosen tile takes focus.
    if (auto callback = onSelection) callback(all[std::size_t(j)]);
    if (auto* w = window()) w->makeFirstResponder(tiles_[std::size_t(j)].get());
    return true;
}

// --- Actions -------------------------------------------------------------------------------

void OverlayControls::pick(int tag)
{
    const auto& all = BotSelection::allCases();
    if (tag < 0 || tag >= int(all.size())) return;
    // The callback is copied before the call, as in the other actions, so a handler that replaces
    // or clears onSelection doesn't destroy the function that is running.
    if (auto callback = onSelection) callback(all[std::size_t(tag)]);
}

void OverlayControls::changeFormat(int tag)
{
    if (auto callback = onCircuit) callback(tag == 1);
}

void OverlayControls::changeMode(int tag)
{
    // Tag 0 sends overlay with the floor shown, 1 overlay with the floor clear, and 2 windowed
    // with the clear flag false.
    if (auto callback = onMode)
        callback(tag == 2 ? ArenaWindowMode::windowed : ArenaWindowMode::overlay, tag == 1);
}

void OverlayControls::fight()
{
    // The same button starts, resumes or repeats a match, but no phase is passed, so the receiver
    // has to know which one applies.
    if (auto callback = onPrimary) callback();
}

void OverlayControls::secondaryAction()
{
    if (auto callback = onSecondary) callback();
}

void OverlayControls::exitGame()
{
    if (auto callback = onQuit) callback();
}

void OverlayControls::openVorka()
{
    if (auto callback = onVorka) callback();
}

bool OverlayControls::isHelpShown() const { return popover_ && popover_->isShown(); }

void OverlayControls::openHelp()
{
    // The button works as a toggle: a second press closes the card instead of opening another.
    if (isHelpShown()) {
        popover_->close();
        return;
    }
    popover_->setContentView(std::make_shared<KeyHelpView>());
    popover_->setContentSize({KeyHelpView::width, KeyHelpView::height});
    // The popover's edges are the desktop's (y up): its lower edge is the flipped button's max y.
    popover_->show(controls_->bounds(), *controls_, platform::shell::RectEdge::minY);
}

void OverlayControls::openCrossplay() { companion_.open(); }

// --- Layout and drawing --------------------------------------------------------------------

void OverlayControls::layout()
{
    LauncherLayout::Input input;
    input.panel = bounds().size;
    // Hidden flags are read from the buttons themselves, so whoever hides one must also request a
    // layout to close the gap.
    input.launcher = phase_ == OverlayPhase::launcher;
    input.quitHidden = quit_->isHidden();
    input.vorkaHidden = vorkaButton_->isHidden();
    input.controlsHidden = controls_->isHidden();
    input.secondaryHidden = secondary_->isHidden();
    input.onlineHidden = online_->isHidden();
    applyLayout(LauncherLayout::compute(input));
}

void OverlayControls::applyLayout(const LauncherLayout& frames)
{
    // Compared before frames_ is replaced. The brand mark and the roster divider are drawn by this
    // view at these two positions, so moving subviews alone would leave them behind.
    const bool marginChanged = frames.margin != frames_.margin || frames.rosterWidth != frames_.rosterWidth;
    frames_ = frames;
    if (marginChanged) setNeedsDisplay();

    brand_->setFrame(frames.brand);
    quit_->setFrame(frames.quit);
    vorkaButton_->setFrame(frames.vorka);
    controls_->setFrame(frames.controls);
    secondary_->setFrame(frames.secondary);
    online_->setFrame(frames.online);
    primary_->setFrame(frames.primary);
    setFontSize(*ability_, frames.abilitySize, FontWeight::bold);
    ability_->setFrame(frames.ability);
    detail_->setFrame(frames.detail);
    // Whole lines only: a wrapped summary never shows half a line at the bottom.
    double lineHeight = std::max(detail_->font().lineHeight(), 1.0);
    // A detail height of 40 with a line height of 17 gives 2 lines. The lower bounds of 1 prevent
    // a division by zero and a limit of no lines on a collapsed panel.
    detail_->setWraps(true, std::max(1, int(std::floor(frames.detail.height() / lineHeight))));
    card_->setFrame(frames.card);
    // Outside the launcher the remaining frames are not computed and their views are hidden.
    // Returning here also keeps columnCount_ at the launcher's last value.
    if (phase_ != OverlayPhase::launcher) return;

    setFontSize(*rosterHeading_, frames.rosterHeadingSize, FontWeight::bold);
    rosterHeading_->setFrame(frames.rosterHeading);
    count_->setFrame(frames.count);
    hint_->setFrame(frames.hint);
    hint_->setText("Arrows choose · ↵ fight");
    scroll_->setFrame(frames.scroll);

    // compute() assumed the content fills the whole scroll frame. The grid is placed again on a
    // copy with the size the scroll view reports, which is known only after its frame is set.
    LauncherLayout grid = frames;
    grid.placeGrid(scroll_->contentSize());
    // Another column count moves tiles to other rows, so the chosen one may have left the visible
    // part.
    if (grid.columns != columnCount_) selectionNeedsReveal_ = true;
    columnCount_ = grid.columns;
    grid_->setFrame(grid.grid);
    for (std::size_t j = 0; j < tiles_.size() && j < grid.tiles.size(); ++j)
        tiles_[j]->setFrame(grid.tiles[j]);
    // Runs after the grid and tiles have their new frames, since the scroll target is measured in
    // them. If the selection isn't found, the flag stays set for a later layout.
    if (selectionNeedsReveal_) {
        const auto& all = BotSelection::allCases();
        auto found = std::find(all.begin(), all.end(), selection_);
        if (found != all.end()) {
            scroll_->scrollRectToVisible(grid.tiles[std::size_t(found - all.begin())]);
            selectionNeedsReveal_ = false;
        }
    }

    displayLabel_->setFrame(frames.displayLabel);
    matchLabel_->setFrame(frames.matchLabel);
    for (std::size_t k = 0; k < modes_.size(); ++k)
        modes_[k]->setFrame(frames.modes[k]);
    for (std::size_t k = 0; k < format_.size(); ++k)
        format_[k]->setFrame(frames.formats[k]);
    specialKey_->setFrame(frames.specialKey);
}

void OverlayControls::draw(platform::graphics::Canvas& canvas, Rect)
{
    Rect b = bounds();
    // Only the panel size is filled in, because the margin and roster width depend on nothing
    // else. The phase and the hidden buttons don't affect them.
    LauncherLayout::Input input;
    input.panel = b.size;
    const LauncherLayout frames = LauncherLayout::compute(input);
    canvas.setFillColor(surface());
    canvas.fillRect(b);
    canvas.setFillColor(PitInk::edge());
    // The header rule takes y 57 and the roster divider starts at 58, so they meet without
    // overlapping. The divider's height stops at 0 on a panel shorter than the header.
    canvas.fillRect(Rect(0, 57, b.width(), 1));
    if (phase_ == OverlayPhase::launcher)
        canvas.fillRect(Rect(frames.rosterWidth, 58, 1, std::max(b.height() - 58, 0.0)));
    // The mark is 36 wide and the brand text starts 42 after the margin, which leaves 6 between
    // them.
    BrandMark::draw(canvas, Rect(frames.margin, 11, 36, 36));
}

} // namespace clanktide
