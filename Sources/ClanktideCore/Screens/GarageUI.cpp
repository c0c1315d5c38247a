/*
 * Builds the garage's widgets once, then changes screens by hiding, retitling and refilling them.
 * The show methods go through showScreen to switchTo, which sets screen_ first because widget
 * placement, the rendering rule and layout depend on it. Button handlers act by screen_, and a new
 * machine choice is saved, read back, shown on the card and then passed to the callback. The two
 * scene views share buildPreview, layoutPreview and previewChanged, and the rendering rule lets at
 * most one of them run.
 */
#include "ClanktideCore/Screens/GarageUI.hpp"

#include "ClanktideCore/Machines/BotNode.hpp"
#include "ClanktideCore/Screens/BrandMark.hpp"
#include "ClanktideCore/Screens/BroadcastButton.hpp"
#include "ClanktideCore/Screens/BroadcastStyle.hpp"
#include "ClanktideCore/Screens/GarageCanvas.hpp"
#include "ClanktideCore/Screens/GarageCheckBox.hpp"
#include "ClanktideCore/Screens/GaragePreview.hpp"
#include "ClanktideCore/Screens/GarageSpecs.hpp"
#include "ClanktideCore/Screens/MachineCard.hpp"
#include "ClanktideCore/Screens/VisualSelector.hpp"
#include "ClanktideCore/Theme/PitTheme.hpp"
#include "Platform/Graphics/Canvas.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Shell/Button.hpp"
#include "Platform/Shell/Label.hpp"
#include "Platform/Shell/PanGesture.hpp"
#include "Platform/Shell/SceneView.hpp"
#include "Platform/Shell/ScrollView.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace clanktide {

using namespace platform::geometry;
using platform::graphics::Color;
using platform::graphics::Font;
using platform::graphics::FontWeight;
using platform::shell::Button;
using platform::shell::Control;
using platform::shell::ControlState;
using platform::shell::Label;
using platform::shell::PanGesture;
using platform::shell::SceneView;
using platform::shell::View;

const char* const GarageUI::keyHelp = "W/S ↑↓  Drive     A/D ←→  Turn\n"
                                      "Mouse  Aim turn     Space  Start / stop weapon\n"
                                      "E  Machine special     Shift  Boost     Esc  Pause / resume";

namespace {

std::shared_ptr<Label> label(const std::string& text, double size, FontWeight weight, Color color)
{
    auto l = std::make_shared<Label>(text);
    l->setFont(PitTheme::font(size, weight));
    l->setTextColor(color);
    return l;
}

// Only size and weight are compared, which is enough while the fonts differ in nothing else.
// Layout calls this on each pass, so an unchanged font costs two comparisons and no new set.
void setFontIfChanged(Label& l, const Font& font)
{
    if (l.font().size() != font.size() || l.font().weight() != font.weight()) l.setFont(font);
}

// The roster's picture, scaled once: a tile shows a portrait at most 38 points high, and resampling
// the full portrait on every tile redraw would cost more than the rest of the tile.
platform::shell::Image thumbnail(const platform::shell::Image& portrait)
{
    constexpr double side = 96; // pixels: 38 points at twice the density, with room
    const double w = portrait.bitmap->width(), h = portrait.bitmap->height();
    // Fits the longer side to 96 pixels and keeps the proportions; the cap at 1 stops a small
    // portrait from being enlarged. A 960 × 480 portrait gives 0.1 and a 96 × 48 bitmap, a 40 × 40
    // one stays as it is. Both dimensions must be above zero, which the caller checks with
    // isEmpty.
    const double k = std::min(side / std::max(w, h), 1.0);
    // A very flat portrait would otherwise round to no pixels: 2000 × 4 scales by 0.048, and 0.192
    // rounds to 0, so 1 is used.
    platform::graphics::Bitmap pixels(std::max(1, int(std::lround(w * k))),
                                      std::max(1, int(std::lround(h * k))));
    {
        // The canvas draws into pixels and has its own block, so it is gone before the bitmap is
        // moved out.
        platform::graphics::Canvas scaler(pixels);
        scaler.setInterpolation(platform::graphics::Interpolation::high);
        scaler.drawImage(*portrait.bitmap, {0, 0, double(pixels.width()), double(pixels.height())});
    }
    // The point size stays that of the full portrait: the thumbnail has fewer pixels, not a
    // smaller nominal size.
    return platform::shell::Image(std::move(pixels), portrait.pointSize);
}

void setFontIfChanged(Button& b, const Font& font)
{
    if (b.font().size() != font.size() || b.font().weight() != font.weight()) b.setFont(font);
}

} // namespace

// Runs a copy, so a callback that replaces or clears its own member does not destroy the function
// while it is running. An unset callback is skipped. The copy is called without arguments;
// callbacks that take one repeat the same pattern at their call sites. Handlers such as
// backPressed carry on afterwards, so the garage must outlive the callback.
template <class F> void GarageUI::call(const std::function<F>& callback)
{
    if (auto copy = callback) copy();
}

// Creates the whole widget set up front; later screens create no buttons or labels here. The
// handlers capture a bare this, because the garage owns the widgets and an owning pointer back
// would form a cycle.
GarageUI::GarageUI(Rect frame, PlayerPreferences preferences)
    : View(frame), preferences_(std::move(preferences))
{
    setOpaque(false);
    setBackgroundColor(PitTheme::base());
    setCornerRadius(0);
    setMasksToBounds(true);

    scroll_ = std::make_shared<platform::shell::ScrollView>();
    scroll_->setHasVerticalScroller(true);
    scroll_->setDrawsBackground(false);
    canvas_ = std::make_shared<GarageCanvas>();
    scroll_->setDocumentView(canvas_);
    strip_ = std::make_shared<GarageActionStrip>();
    strip_->setAccessibilityIdentifier("clanktide-garage-actions");

    launcher_ = BroadcastStyle::button("BACK TO LAUNCHER", false);
    launcher_->setKeyEquivalent({"l", platform::shell::commandModifier});
    launcher_->setAccessibilityIdentifier("clanktide-garage-launcher");
    launcher_->onAction = [this](Control&) { launcherPressed(); };

    brandMark_ = std::make_shared<BrandMarkView>();
    brand_ = label("CLANKTIDE", 27, FontWeight::bold, BroadcastStyle::cream());
    eyebrow_ = label("MACHINE GARAGE", 14, FontWeight::semibold, PitTheme::orange());
    title_ = label("Select machine", 44, FontWeight::bold, BroadcastStyle::cream());
    subtitle_ = label("", 17, FontWeight::regular, BroadcastStyle::muted());
    subtitle_->setWraps(true, 2);

    modelName_ = label("", 35, FontWeight::bold, BroadcastStyle::cream());
    weaponName_ = label("", 16, FontWeight::bold, PitTheme::orange());
    weaponName_->setAccessibilityIdentifier("clanktide-weapon-role");
    specHeading_ = label("FACTORY SPECIFICATION", 14, FontWeight::semibold, BroadcastStyle::muted());
    stats_ = label("", 19, FontWeight::semibold, BroadcastStyle::cream());
    stats_->setWraps(true, 4);
    tradeoff_ = label("", 16, FontWeight::regular, BroadcastStyle::muted());
    tradeoff_->setWraps(true);
    tradeoff_->setAccessibilityIdentifier("clanktide-specialty");

    // A gesture belongs to one view: each preview has its own.
    auto rotate = [this] {
        return std::make_shared<PanGesture>([this](PanGesture& g) { rotatePreview(g); });
    };
    portrait_ = std::make_shared<SceneView>();
    GaragePreview::configure(*portrait_, "Selected machine, actual in-game metal geometry");
    portrait_->addGestureRecognizer(rotate());
    controls_ = label(keyHelp, 16, FontWeight::regular, BroadcastStyle::muted());
    controls_->setWraps(true);

    primary_ = BroadcastStyle::button("READY MATCH →", true);
    primary_->setAccessibilityIdentifier("clanktide-garage-primary");
    primary_->onAction = [this](Control&) { primaryPressed(); };
    secondary_ = BroadcastStyle::button("GARAGE", false);
    secondary_->setAccessibilityIdentifier("clanktide-garage-back");
    secondary_->onAction = [this](Control&) { backPressed(); };
    store_ = BroadcastStyle::button("COSMETIC LAB", false);
    store_->onAction = [this](Control&) { storePressed(); };
    quit_ = BroadcastStyle::button("QUIT", false);
    quit_->onAction = [this](Control&) { quitPressed(); };
    windowed_ = std::make_shared<GarageCheckBox>("Safe windowed mode");
    windowed_->setState(preferences_.windowed() ? ControlState::on : ControlState::off);
    windowed_->onAction = [this](Control&) { windowChanged(); };

    // A button's position in roster_, its tag and the machine's index in allCases are the same
    // number. selectPressed turns the tag back into a machine and refreshMachine pairs the two
    // lists by index, so the order must not change after this loop.
    const auto& all = BotSelection::allCases();
    roster_.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        auto button = BroadcastStyle::button(all[i].displayName(), false);
        // A machine without a usable portrait keeps a button with its name alone. The empty check
        // also keeps thumbnail from dividing by zero.
        if (auto portrait = MachineCard::portrait(all[i]); portrait && !portrait->isEmpty())
            button->setImage(thumbnail(*portrait));
        button->setTag(int(i));
        // Made from the raw value rather than the display name, so renaming a machine on screen
        // leaves its identifier alone.
        const std::string id = "clanktide-select-" + std::string(all[i].rawValue());
        button->setIdentifier(id);
        button->setAccessibilityIdentifier(id);
        button->onAction = [this](Control& c) { selectPressed(c.tag()); };
        roster_.push_back(button);
    }

    finishPicker_ = std::make_shared<VisualSelector>();
    applyFinish_ = BroadcastStyle::button("APPLY OWNED FINISH", false);
    applyFinish_->setAccessibilityIdentifier("clanktide-apply-owned-finish");
    applyFinish_->onAction = [this](Control&) { applyFinishPressed(); };
    finishPreview_ = std::make_shared<SceneView>();
    GaragePreview::configure(*finishPreview_, "Actual machine, cosmetic finish preview");
    finishPreview_->addGestureRecognizer(rotate());
    previewCaption_ = label("ACTUAL MACHINE / COSMETIC FINISH / NO STAT CHANGES", 12, FontWeight::semibold,
                            BroadcastStyle::muted());

    addSubview(scroll_);
    addSubview(strip_);
    strip_->addSubview(launcher_);
    // The action controls start on the canvas with the rest; placeActionControls moves them to the
    // strip on the screens that use it. The launcher button stays in the strip and is hidden along
    // with it.
    for (const std::shared_ptr<View>& view : std::initializer_list<std::shared_ptr<View>>{
             brandMark_, brand_, eyebrow_, title_, subtitle_, modelName_, weaponName_, specHeading_, stats_,
             tradeoff_, portrait_, controls_, primary_, secondary_, store_, quit_, windowed_})
        canvas_->addSubview(view);
    for (const auto& button : roster_)
        canvas_->addSubview(button);
    for (const std::shared_ptr<View>& view : std::initializer_list<std::shared_ptr<View>>{
             finishPreview_, previewCaption_, finishPicker_, applyFinish_})
        canvas_->addSubview(view);

    // Has to come last: switching a screen touches nearly all the widgets above. It also fills the
    // labels created empty and builds the first inspection preview, which stays undrawn until
    // rendering is enabled.
    showGarage();
}

GarageUI::~GarageUI() = default;

// --- Screens -----------------------------------------------------------------------------------

void GarageUI::switchTo(Screen screen, const std::string& title, const std::string& subtitle)
{
    // Set before anything else, since placeActionControls and applyRenderingRule below read it;
    // set later, they would work for the screen being left.
    screen_ = screen;
    // Showing any screen also brings back a garage that was hidden.
    setHidden(false);
    title_->setText(title);
    subtitle_->setText(subtitle);

    const bool bay = garage_screen::showsFinishBay(screen);
    for (const std::shared_ptr<View>& view : std::initializer_list<std::shared_ptr<View>>{
             finishPicker_, applyFinish_, finishPreview_, previewCaption_})
        view->setHidden(!bay);
    const bool card = garage_screen::showsInspectionCard(screen);
    for (const std::shared_ptr<View>& view : std::initializer_list<std::shared_ptr<View>>{
             modelName_, weaponName_, specHeading_, stats_, tradeoff_, portrait_, controls_})
        view->setHidden(!card);

    const bool roster = garage_screen::showsRoster(screen);
    for (const auto& button : roster_)
        button->setHidden(!roster);
    store_->setHidden(!garage_screen::showsStoreButton(screen));
    // Both start visible, and showScreen then hides the one its text leaves out. Layout reads
    // these flags, so it has to run after that choice to place the buttons correctly.
    primary_->setHidden(false);
    secondary_->setHidden(false);
    windowed_->setHidden(!garage_screen::showsWindowedChoice(screen));

    primary_->setKeyEquivalent({"\r", 0});
    placeActionControls();

    scroll_->scrollToTop();
    setNeedsLayout();
    canvas_->setNeedsDisplay();
    // Entering or leaving the store swaps which preview may run, so the rule is applied again on
    // each switch.
    applyRenderingRule();
}

void GarageUI::showScreen(Screen screen, const std::string& resultTitle, const std::string& resultDetail)
{
    // The text may name the saved machine, so it is made anew for each switch. The two result
    // strings are empty except when showResults passes them.
    const GarageScreenText text = GarageScreenText::of(screen, selection(), resultTitle, resultDetail);
    switchTo(screen, text.title, text.subtitle);
    // A missing title means the screen has no such button. The hidden button keeps its old title
    // until a screen supplies another.
    primary_->setHidden(!text.primary);
    if (text.primary) primary_->setTitle(*text.primary);
    secondary_->setHidden(!text.secondary);
    if (text.secondary) secondary_->setTitle(*text.secondary);
}

void GarageUI::showGarage()
{
    showScreen(Screen::garage);
    refreshMachine();
}

// Like showPaused and showResults, this does not refresh the card: the labels and preview keep
// what the last refreshMachine put there.
void GarageUI::showReady() { showScreen(Screen::ready); }
void GarageUI::showPaused() { showScreen(Screen::paused); }

void GarageUI::showResults(const std::string& title, const std::string& detail)
{
    showScreen(Screen::results, title, detail);
}

void GarageUI::showBotCloseup()
{
    showScreen(Screen::closeup);
    refreshMachine();
}

void GarageUI::showStore()
{
    // The switch comes first because finishPreviewRuns is false until screen_ is the store, and
    // previewChanged drops a draw request for a preview that does not run.
    showScreen(Screen::store);
    fillFinishBay();
}

void GarageUI::placeActionControls()
{
    const bool inStrip = garage_screen::showsActionStrip(screen_);
    strip_->setHidden(!inStrip);
    // The casts give both branches the common base type, which the conditional needs to yield one
    // reference.
    View& container = inStrip ? static_cast<View&>(*strip_) : static_cast<View&>(*canvas_);
    // A control already in the right container is left alone, so moving between two screens of the
    // same kind changes no parent.
    for (const std::shared_ptr<View>& view :
         std::initializer_list<std::shared_ptr<View>>{primary_, secondary_, store_, quit_, windowed_})
        if (view->superview() != &container) container.addSubview(view);
    // In the strip, layout sets the smaller fonts. It sets none for these buttons on the canvas,
    // so coming back from the strip the 17 point bold font is restored here.
    if (inStrip) return;
    const Font canvasFont = PitTheme::font(17, FontWeight::bold);
    for (const auto& button : {primary_, secondary_, store_, quit_})
        setFontIfChanged(*button, canvasFont);
}

// --- Rendering ---------------------------------------------------------------------------------

void GarageUI::setRenderingEnabled(bool enabled)
{
    renderingEnabled_ = enabled;
    applyRenderingRule();
}

// With rendering on, exactly one of this and finishPreviewRuns is true, as they test the same
// screen_ in opposite ways; with it off, both are false.
bool GarageUI::inspectionPreviewRuns() const { return renderingEnabled_ && screen_ != Screen::store; }
bool GarageUI::finishPreviewRuns() const { return renderingEnabled_ && screen_ == Screen::store; }

void GarageUI::setPreviewsDrawOnDemand(bool onDemand)
{
    onDemand_ = onDemand;
    applyRenderingRule();
}

void GarageUI::applyRenderingRule()
{
    // In the garage with rendering and drawing on demand both on, the two views are paused, but
    // the inspection preview is asked for one draw and the finish preview for none. With drawing
    // on demand off, the inspection preview is unpaused and steps by itself.
    const std::pair<SceneView*, bool> previews[] = {{portrait_.get(), inspectionPreviewRuns()},
                                                    {finishPreview_.get(), finishPreviewRuns()}};
    for (auto [view, runs] : previews) {
        // On demand the view never steps: the garage asks for each draw when it changes the scene.
        view->setPaused(onDemand_ || !runs);
        if (runs) view->setNeedsDisplay();
    }
}

void GarageUI::previewChanged(SceneView& view)
{
    // A view other than the inspection preview is taken to be the finish preview, so pass one of
    // these two.
    const bool runs = &view == portrait_.get() ? inspectionPreviewRuns() : finishPreviewRuns();
    if (runs) view.setNeedsDisplay();
}

void GarageUI::setArenaWindowMode(ArenaWindowMode mode)
{
    windowed_->setState(mode == ArenaWindowMode::windowed ? ControlState::on : ControlState::off);
}

// --- Actions -----------------------------------------------------------------------------------

void GarageUI::primaryPressed()
{
    switch (screen_) {
    case Screen::garage: {
        // Read once before the callback, which therefore still sees the garage as the current
        // screen. The ready screen follows even when no callback is set.
        const BotSelection saved = selection();
        if (auto callback = onReady) callback(saved);
        showReady();
        break;
    }
    // Start, resume and rematch only call out. screen_ stays as it is until a show method is
    // called.
    case Screen::ready:
        if (auto callback = onStart) callback(selection());
        break;
    case Screen::paused:
        call(onResume);
        break;
    case Screen::results:
        call(onRematch);
        break;
    case Screen::store:
        break;
    // Leaving the closeup is the garage's own affair, so no callback runs.
    case Screen::closeup:
        showGarage();
        break;
    }
}

void GarageUI::backPressed()
{
    // The callback runs before the switch, so screen() still tells it where the player came from,
    // for instance paused or results.
    call(onGarage);
    showGarage();
}

void GarageUI::launcherPressed() { call(onLauncher); }
void GarageUI::quitPressed() { call(onQuit); }
void GarageUI::storePressed() { showStore(); }

void GarageUI::windowChanged()
{
    preferences_.setWindowed(windowed_->state() == ControlState::on);
    // What was read back is what counts: a write that failed leaves the old value.
    const bool saved = preferences_.windowed();
    if (auto callback = onWindowedChanged) callback(saved);
}

void GarageUI::selectPressed(int tag)
{
    const auto& all = BotSelection::allCases();
    // The tag is tested while still signed, since a negative one would turn into a huge index in
    // the cast below. The screen test matters because this method is public and can be called
    // while the roster is hidden.
    if (tag < 0 || tag >= int(all.size()) || screen_ != Screen::garage) return;
    preferences_.setSelectedBot(all[std::size_t(tag)]);
    refreshMachine();
    // Reports the machine read back from the preferences, after the card has been refreshed from
    // that same value, so listener and card agree.
    if (auto callback = onSelectionChanged) callback(selection());
}

// --- The inspection card -----------------------------------------------------------------------

void GarageUI::refreshMachine()
{
    const BotSelection saved = selection();
    modelName_->setText(saved.displayName());
    weaponName_->setText(GarageSpecs::weaponLine(saved));
    stats_->setText(GarageSpecs::stats(saved));
    tradeoff_->setText(GarageSpecs::tradeoff(saved));

    const auto& all = BotSelection::allCases();
    for (std::size_t i = 0; i < roster_.size(); ++i) {
        // The highlight follows the saved machine, not the pressed button, so the roster is also
        // right when the garage is shown without a press.
        const bool on = all[i] == saved;
        BroadcastButton& button = *roster_[i];
        button.setState(on ? ControlState::on : ControlState::off);
        button.setContentTintColor(on ? PitTheme::orange() : BroadcastStyle::cream());
        button.setAccessibilityValue(on ? "1" : "0");
    }
    refreshInspectionPreview();
}

void GarageUI::refreshInspectionPreview()
{
    const BotSelection saved = selection();
    // Building a machine's scene is skipped when the same machine is already there. On the first
    // call previewSelection_ is empty and equals no machine, so the preview is built; the scene
    // test forces a build if the view has none.
    if (previewSelection_ == saved && portrait_->scene()) return;
    previewSelection_ = saved;
    buildPreview(*portrait_, saved, GaragePreview::inspectionDetail);
}

std::shared_ptr<BotNode> GarageUI::buildPreview(SceneView& view, BotSelection machine, double detail)
{
    // A new model has not been fitted to the view yet, so layoutPreview must follow; it also asks
    // for the draw. The bot is returned for a caller that wants to keep it, and the inspection
    // preview ignores it.
    auto bot = GaragePreview::present(view, machine, detail);
    layoutPreview(view);
    return bot;
}

void GarageUI::layoutPreview(SceneView& view)
{
    // Holds the size the backdrop was last built for, or nothing before the first build. It goes
    // into the fit and is stored again afterwards, so the next call can tell whether the view's
    // size changed.
    std::optional<Size> stageSize;
    if (auto found = previewStageSizes_.find(&view); found != previewStageSizes_.end())
        stageSize = found->second;
    const bool built = GaragePreview::layout(view, stageSize);
    if (stageSize) previewStageSizes_[&view] = *stageSize;
    // A missing entry starts at 0, so the first build counts as 1. Both maps use the view's
    // address as key, which holds because the garage keeps its two views for life.
    if (built) ++stageBuilds_[&view];
    // Asked for even when the backdrop was kept, since the machine itself may be new or newly
    // fitted.
    previewChanged(view);
}

int GarageUI::stageBuilds(const SceneView& view) const
{
    // Looks up without inserting, so asking about a view that was never built gives 0 and leaves
    // the map unchanged.
    auto found = stageBuilds_.find(&view);
    return found == stageBuilds_.end() ? 0 : found->second;
}

void GarageUI::rotatePreview(PanGesture& gesture)
{
    // Null when the gesture has no view or sits on another kind of view; the drag is then ignored.
    auto* view = dynamic_cast<SceneView*>(gesture.view());
    if (!view || !view->scene()) return;
    // Looked up by name on each event, because buildPreview may have put another machine in the
    // view since the last one.
    platform::scene::NodePtr model = view->scene()->childNode(GaragePreview::modelName);
    if (!model) return;
    model->setZRotation(model->zRotation() + GaragePreview::turnPerPoint * gesture.translation(view).dx);
    // Starts the count again, so each event adds only its own movement. Without this, a drag
    // reported at 10 and then 15 points would turn the machine by 25 points' worth instead of 15.
    gesture.setTranslation({0, 0}, view);
    previewChanged(*view);
}

// --- Layout ------------------------------------------------------------------------------------

void GarageUI::layout()
{
    const Size size = frame().size;
    // Written as a negated test so that NaN is turned away along with zero and negative sizes. The
    // previous layout then stays in place.
    if (!(size.width > 0) || !(size.height > 0)) return;

    // The input comes from the frame, not the bounds, because the bounds are set below from the
    // result; reading them back would feed one pass into the next.
    GarageLayout::Input input;
    input.frame = size;
    input.screen = screen_;
    input.primaryVisible = !primary_->isHidden();
    input.secondaryVisible = !secondary_->isHidden();
    input.windowedVisible = !windowed_->isHidden();
    const GarageLayout l = GarageLayout::compute(input);
    layout_ = l;
    // Bounds that differ from the frame are what scales the garage: 1280 × 800 bounds in a 640 ×
    // 400 frame draw at half size.
    if (bounds().size != l.bounds) setBoundsSize(l.bounds);

    // The strip undoes the garage's scale: its bounds are window points.
    if (l.stripShown) {
        strip_->setFrame(l.stripFrame);
        strip_->setBounds({{0, 0}, l.stripBounds});
        launcher_->setFrame(l.launcher);
        const Font small = PitTheme::font(14, FontWeight::semibold);
        for (const auto& button : {launcher_, secondary_, store_, quit_})
            setFontIfChanged(*button, small);
        setFontIfChanged(*primary_, PitTheme::font(16, FontWeight::bold));
    }
    scroll_->setFrame(l.scroll);
    canvas_->setFrame(l.canvas);

    brandMark_->setFrame(l.brandMark);
    brand_->setFrame(l.brand);
    eyebrow_->setFrame(l.eyebrow);
    eyebrow_->setHidden(l.eyebrowHidden);
    setFontIfChanged(*title_, PitTheme::font(l.titleSize, FontWeight::bold));
    title_->setFrame(l.title);
    setFontIfChanged(*subtitle_, PitTheme::font(l.subtitleSize, FontWeight::regular));
    subtitle_->setFrame(l.subtitle);
    // Indexed without a check, so the layout must supply at least one rectangle per roster button.
    for (std::size_t i = 0; i < roster_.size(); ++i)
        roster_[i]->setFrame(l.roster[i]);

    portrait_->setFrame(l.portrait);
    modelName_->setFrame(l.modelName);
    weaponName_->setFrame(l.weaponName);
    specHeading_->setFrame(l.specHeading);
    stats_->setFrame(l.stats);
    tradeoff_->setFrame(l.tradeoff);
    controls_->setFrame(l.controls);

    finishPreview_->setFrame(l.finishPreview);
    previewCaption_->setFrame(l.previewCaption);
    finishPicker_->setFrame(l.finishPicker);
    applyFinish_->setFrame(l.applyFinish);

    // These frames are in the coordinates of the parent chosen by placeActionControls, the strip
    // or the canvas. The layout was given the same screen_, so the choice of parent and the frames
    // must follow the same rule.
    primary_->setFrame(l.primary);
    secondary_->setFrame(l.secondary);
    store_->setFrame(l.storeButton);
    quit_->setFrame(l.quit);
    windowed_->setFrame(l.windowed);

    // The canvas is redrawn only when one of its two panels moved, so a pass that changes nothing
    // costs no drawing.
    if (canvas_->heroFrame != l.heroFrame || canvas_->specFrame != l.specFrame) {
        canvas_->heroFrame = l.heroFrame;
        canvas_->specFrame = l.specFrame;
        canvas_->setNeedsDisplay();
    }
    canvas_->dividerY = GarageLayout::dividerY;
    // The scene views size their hosts in their own layout, which runs after this one; the fit
    // reads the bounds just set.
    layoutPreview(*portrait_);
    // The hidden preview is fitted too, so it already has the right size when its screen opens;
    // its draw request is dropped while it does not run.
    layoutPreview(*finishPreview_);
}

} // namespace clanktide
