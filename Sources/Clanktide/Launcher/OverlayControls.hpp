#pragma once

#include "Clanktide/Launcher/Companion.hpp"
#include "Clanktide/Launcher/LauncherLayout.hpp"
#include "Clanktide/Launcher/PitButton.hpp"
#include "Clanktide/Launcher/RosterGrid.hpp"
#include "ClanktideCore/Model/Catalog/BotSelection.hpp"
#include "ClanktideCore/Model/Match/ArenaCircuit.hpp"
#include "ClanktideCore/Model/Match/HUDSnapshot.hpp"
#include "ClanktideCore/Screens/ArenaWindowMode.hpp"
#include "ClanktideCore/Screens/MachineCard.hpp"
#include "ClanktideCore/Screens/OverlayPhase.hpp"
#include "Platform/Shell/Label.hpp"
#include "Platform/Shell/Popover.hpp"
#include "Platform/Shell/ScrollView.hpp"
#include "Platform/Shell/View.hpp"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace clanktide {

// The panel of the compact controls window. In the launcher it is the game's front door: the
// brand, the roster of machines as picture tiles, the chosen machine's card and special, match
// format, display mode, the fight button and the header buttons. Paused and after a match the same
// panel, without the roster, shows the match summary and resume, rematch or the next circuit bout.
//
// The controller pushes its state in with `show` and learns of the player's choices only through
// the callbacks: the panel never changes what it shows on its own. Flipped and opaque; made in
// code only. Main thread only.
class OverlayControls : public platform::shell::View {
public:
    explicit OverlayControls(platform::geometry::Rect frame = {});
    ~OverlayControls() override;

    std::function<void()> onVorka;
    std::function<void()> onPrimary;
    std::function<void()> onSecondary;
    // True for the circuit.
    std::function<void(bool)> onCircuit;
    std::function<void()> onQuit;
    std::function<void(BotSelection)> onSelection;
    // The mode and whether the arena floor is hidden.
    std::function<void(ArenaWindowMode, bool)> onMode;

    // The panel's and the compact window's background.
    static const platform::graphics::Color& surface();

    // Updates every widget for a phase.
    void show(OverlayPhase phase, BotSelection selection, ArenaWindowMode mode,
              const std::optional<std::string>& result, const std::optional<HUDSnapshot>& snapshot,
              bool wantsCircuit, const std::optional<ArenaCircuit>& circuit, bool clearFloor);
    // Arrow keys over the roster, offered before the window's normal key handling; true when used.
    bool navigate(const platform::shell::KeyEvent& event);
    static std::string matchSummary(const HUDSnapshot& snapshot, bool paused);
    // Hides or shows the header's "Vorka" button.
    void setVorkaAvailable(bool available);

    // The buttons' actions (a missing callback makes them do nothing).
    void pick(int tag);
    void changeFormat(int tag);
    void changeMode(int tag);
    void fight();
    void secondaryAction();
    void exitGame();
    void openVorka();
    // Opens the key help under the "Controls" button, or closes it when it is open.
    void openHelp();
    void openCrossplay();

    // For tests and tools: the companion's hooks, and what is inside.
    void setCompanion(Companion companion) { companion_ = std::move(companion); }
    OverlayPhase phase() const { return phase_; }
    BotSelection selection() const { return selection_; }
    int columnCount() const { return columnCount_; }
    bool isHelpShown() const;
    const std::vector<std::shared_ptr<PitButton>>& tiles() const { return tiles_; }
    const std::array<std::shared_ptr<PitButton>, 2>& formatButtons() const { return format_; }
    const std::array<std::shared_ptr<PitButton>, 3>& modeButtons() const { return modes_; }
    PitButton& primaryButton() const { return *primary_; }
    PitButton& secondaryButton() const { return *secondary_; }
    PitButton& quitButton() const { return *quit_; }
    PitButton& onlineButton() const { return *online_; }
    PitButton& controlsButton() const { return *controls_; }
    PitButton& vorkaButton() const { return *vorkaButton_; }
    platform::shell::Label& abilityLabel() const { return *ability_; }
    platform::shell::Label& detailLabel() const { return *detail_; }
    platform::shell::Label& specialKeyLabel() const { return *specialKey_; }
    platform::shell::Label& countLabel() const { return *count_; }
    MachineCard& card() const { return *card_; }
    platform::shell::ScrollView& rosterScroll() const { return *scroll_; }
    platform::shell::Popover& popover() const { return *popover_; }

    bool isFlipped() const override { return true; }
    void layout() override;
    void draw(platform::graphics::Canvas& canvas, platform::geometry::Rect dirty) override;
    bool drawsContent() const override { return true; }

private:
    void applyLayout(const LauncherLayout& frames);

    std::shared_ptr<PitButton> vorkaButton_;
    std::shared_ptr<platform::shell::Label> brand_;
    std::shared_ptr<platform::shell::Label> rosterHeading_;
    std::shared_ptr<platform::shell::Label> count_;
    std::shared_ptr<platform::shell::Label> hint_;
    std::shared_ptr<MachineCard> card_;
    std::shared_ptr<platform::shell::Label> ability_;
    std::shared_ptr<platform::shell::Label> detail_;
    std::shared_ptr<platform::shell::Label> specialKey_;
    std::shared_ptr<platform::shell::Label> matchLabel_;
    std::shared_ptr<platform::shell::Label> displayLabel_;
    std::array<std::shared_ptr<PitButton>, 2> format_;
    std::array<std::shared_ptr<PitButton>, 3> modes_;
    std::shared_ptr<PitButton> primary_;
    std::shared_ptr<PitButton> secondary_;
    std::shared_ptr<PitButton> quit_;
    std::shared_ptr<PitButton> online_;
    std::shared_ptr<PitButton> controls_;
    std::unique_ptr<platform::shell::Popover> popover_;
    std::shared_ptr<platform::shell::ScrollView> scroll_;
    std::shared_ptr<RosterGrid> grid_;
    std::vector<std::shared_ptr<PitButton>> tiles_;
    OverlayPhase phase_ = OverlayPhase::launcher;
    BotSelection selection_ = BotSelection::kilnjaw;
    bool selectionNeedsReveal_ = true;
    int columnCount_ = 3;
    Companion companion_;
    LauncherLayout frames_;
    bool cardShown_ = false;
};

} // namespace clanktide
