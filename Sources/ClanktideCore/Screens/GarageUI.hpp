#pragma once

#include "ClanktideCore/Model/Catalog/BotSelection.hpp"
#include "ClanktideCore/Model/Player/PlayerPreferences.hpp"
#include "ClanktideCore/Screens/ArenaWindowMode.hpp"
#include "ClanktideCore/Screens/GarageLayout.hpp"
#include "ClanktideCore/Screens/GarageScreen.hpp"
#include "Platform/Shell/View.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::shell {
class Button;
class Label;
class PanGesture;
class SceneView;
class ScrollView;
} // namespace platform::shell

namespace clanktide {

class BotNode;
class BrandMarkView;
class BroadcastButton;
class GarageActionStrip;
class GarageCanvas;
class VisualSelector;

// The garage of the controls window: the player picks one of the fifteen machines from a roster,
// inspects it as the live in-game machine beside its factory card, confirms it on the
// ready screen and starts a match, or opens the finishing bay to give it a cosmetic finish. Every
// decision leaves through the callbacks (an unset one is skipped; the garage's own change still
// happens); the player's choices live in the preferences it is given.
//
// Laid out on a 1280 × 800 canvas of its own, scaled into its frame (`GarageLayout`); flipped, not
// opaque, clipping, on the theme's base colour. Main thread only.
class GarageUI : public platform::shell::View {
public:
    using Screen = GarageScreen;

    GarageUI(platform::geometry::Rect frame, PlayerPreferences preferences);
    ~GarageUI() override;

    // --- Callbacks -------------------------------------------------------------------------
    std::function<void(BotSelection)> onReady, onStart, onSelectionChanged;
    std::function<void()> onResume, onRematch, onGarage, onLauncher, onQuit;
    // The saved windowed choice, as read back.
    std::function<void(bool)> onWindowedChanged;
    // The applied finish id; none when cleared.
    std::function<void(std::optional<std::string>)> onFinishChanged;

    // --- Screens ---------------------------------------------------------------------------
    void showGarage();
    void showReady();
    void showPaused();
    void showResults(const std::string& title, const std::string& detail);
    void showBotCloseup();
    void showStore();

    // Rendering on: the inspection preview runs except in the bay, the finish preview only
    // there. Off: neither does.
    void setRenderingEnabled(bool enabled);
    bool renderingEnabled() const { return renderingEnabled_; }
    // The windowed check box follows the mode; nothing is saved or called back.
    void setArenaWindowMode(ArenaWindowMode mode);

    Screen screen() const { return screen_; }
    // The saved machine; kilnjaw when nothing valid is saved.
    BotSelection selection() const { return preferences_.selectedBot(); }
    const PlayerPreferences& preferences() const { return preferences_; }
    const std::optional<std::string>& appliedFinishID() const { return appliedFinishID_; }

    // --- Actions (the widgets' targets) ----------------------------------------------------
    void primaryPressed();
    void backPressed();
    void launcherPressed();
    void quitPressed();
    void storePressed();
    void windowChanged();
    // A roster button's tag; ignored outside 0…14 and on any screen but the garage.
    void selectPressed(int tag);
    void applyFinishPressed();
    // Removes the applied finish and calls back with none; the saved choice stays.
    void clearFinish();
    // The pan gesture of both previews: a drag to the right turns the machine clockwise.
    void rotatePreview(platform::shell::PanGesture& gesture);

    // --- Previews --------------------------------------------------------------------------
    // Whether a preview is running by the rendering rule. The previews draw only when the
    // garage changes them (their scenes never move by themselves); with drawing on demand off
    // a running preview is also stepped and drawn at 30 frames a second, for comparison.
    bool inspectionPreviewRuns() const;
    bool finishPreviewRuns() const;
    void setPreviewsDrawOnDemand(bool onDemand);
    bool previewsDrawOnDemand() const { return onDemand_; }
    // Fits the machine of a preview view and (re)builds its backdrop when its size changed.
    void layoutPreview(platform::shell::SceneView& view);
    // How many times each preview's backdrop was built.
    int stageBuilds(const platform::shell::SceneView& view) const;

    // --- Widgets, for the shell, tools and tests -------------------------------------------
    platform::shell::ScrollView& scrollView() const { return *scroll_; }
    GarageCanvas& canvas() const { return *canvas_; }
    GarageActionStrip& actionStrip() const { return *strip_; }
    BroadcastButton& primaryButton() const { return *primary_; }
    BroadcastButton& secondaryButton() const { return *secondary_; }
    BroadcastButton& storeButton() const { return *store_; }
    BroadcastButton& quitButton() const { return *quit_; }
    BroadcastButton& launcherButton() const { return *launcher_; }
    platform::shell::Button& windowedCheckBox() const { return *windowed_; }
    const std::vector<std::shared_ptr<BroadcastButton>>& roster() const { return roster_; }
    platform::shell::Label& titleLabel() const { return *title_; }
    platform::shell::Label& subtitleLabel() const { return *subtitle_; }
    platform::shell::Label& modelNameLabel() const { return *modelName_; }
    platform::shell::Label& weaponNameLabel() const { return *weaponName_; }
    platform::shell::Label& statsLabel() const { return *stats_; }
    platform::shell::Label& tradeoffLabel() const { return *tradeoff_; }
    platform::shell::Label& controlsLabel() const { return *controls_; }
    platform::shell::Label& eyebrowLabel() const { return *eyebrow_; }
    platform::shell::SceneView& inspectionPreview() const { return *portrait_; }
    platform::shell::SceneView& finishPreview() const { return *finishPreview_; }
    VisualSelector& finishPicker() const { return *finishPicker_; }
    BroadcastButton& applyFinishButton() const { return *applyFinish_; }
    platform::shell::Label& previewCaption() const { return *previewCaption_; }
    // The machine in the finish preview; null before the bay first opens.
    const std::shared_ptr<BotNode>& finishBot() const { return finishBot_; }
    // The layout applied last.
    const GarageLayout& currentLayout() const { return layout_; }

    bool isFlipped() const override { return true; }
    void layout() override;

    // The key help's three lines.
    static const char* const keyHelp;

private:
    void switchTo(Screen screen, const std::string& title, const std::string& subtitle);
    void showScreen(Screen screen, const std::string& resultTitle = {}, const std::string& resultDetail = {});
    void placeActionControls();
    void applyRenderingRule();
    void refreshMachine();
    void refreshInspectionPreview();
    void fillFinishBay();
    void refreshFinishPreview();
    // Asks a preview for one draw when it may draw.
    void previewChanged(platform::shell::SceneView& view);
    std::shared_ptr<BotNode> buildPreview(platform::shell::SceneView& view, BotSelection machine,
                                          double detail);
    template <class F> void call(const std::function<F>& callback);

    PlayerPreferences preferences_;
    Screen screen_ = Screen::garage;
    bool renderingEnabled_ = false;
    bool onDemand_ = true;
    std::optional<BotSelection> previewSelection_;
    std::shared_ptr<BotNode> finishBot_;
    std::optional<std::string> appliedFinishID_;
    std::unordered_map<const platform::shell::SceneView*, platform::geometry::Size> previewStageSizes_;
    std::unordered_map<const platform::shell::SceneView*, int> stageBuilds_;
    GarageLayout layout_;

    std::shared_ptr<platform::shell::ScrollView> scroll_;
    std::shared_ptr<GarageCanvas> canvas_;
    std::shared_ptr<GarageActionStrip> strip_;
    std::shared_ptr<BroadcastButton> launcher_;
    std::shared_ptr<BrandMarkView> brandMark_;
    std::shared_ptr<platform::shell::Label> brand_, eyebrow_, title_, subtitle_;
    std::shared_ptr<platform::shell::Label> modelName_, weaponName_, specHeading_, stats_, tradeoff_;
    std::shared_ptr<platform::shell::SceneView> portrait_;
    std::shared_ptr<platform::shell::Label> controls_;
    std::shared_ptr<BroadcastButton> primary_, secondary_, store_, quit_;
    std::shared_ptr<platform::shell::Button> windowed_;
    std::vector<std::shared_ptr<BroadcastButton>> roster_;
    std::shared_ptr<VisualSelector> finishPicker_;
    std::shared_ptr<BroadcastButton> applyFinish_;
    std::shared_ptr<platform::shell::SceneView> finishPreview_;
    std::shared_ptr<platform::shell::Label> previewCaption_;
};

} // namespace clanktide
