/*
 * Test doubles for the arena scene, the match HUD and the launcher panel, which let the controller
 * run without a real match or interface. Data flows both ways through public fields: requests from
 * the controller are stored there or added as text to `calls`, and values set by a test come back
 * through the getters, such as matchOver through hudSnapshot. No match is simulated, so a request
 * like togglePause is recorded and changes nothing else.
 */
#pragma once

#include "Clanktide/App/Collaborators.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Shell/View.hpp"

#include <string>
#include <vector>

namespace clanktide::app_testing {

// A fight between two fixed names with everything else zero or empty. FakeScene fills in what a
// test has set, so a snapshot differs from this one only in those fields.
inline HUDSnapshot plainSnapshot()
{
    return HUDSnapshot("KILNJAW", "SLAGBAR", {}, {}, {}, 0, 0, "", false, false, {}, {}, 0, 0,
                       HUDMatchPhase::fight, 0, std::nullopt, std::nullopt, {}, {}, {});
}

// Records what the controller asks of the scene; the snapshot answers are set by the test.
class FakeScene final : public ArenaSceneControl {
public:
    // Requests in the order they came, with an argument after a space, as in "startMatch kilnjaw".
    std::vector<std::string> calls;
    // A real scene object, so a size set through resize can be read back from it.
    std::shared_ptr<platform::scene::Scene> scene = std::make_shared<platform::scene::Scene>();
    // `input` starts true and the other flags false, so a test that finds a different value knows
    // the controller has set it.
    bool paused = false, input = true, clearFloor = false, monitoring = false, external = false;
    // Set by the test and never by the fake, not even when a match is started or paused.
    bool matchOver = false, matchPaused = false, pending = false;
    std::optional<HUDMatchResult> result;
    std::string decided = "KILNJAW WINS";
    std::shared_ptr<ArenaSound> sound;
    std::optional<BotSelection> lastRival;
    // Remembers that a sound object was given at some time, even after `sound` has been set back
    // to null.
    bool hadSound = false;

    std::shared_ptr<platform::scene::Scene> node() override { return scene; }
    bool isPaused() const override { return paused; }
    void setPaused(bool p) override { paused = p; }
    bool gameplayInputEnabled() const override { return input; }
    void setGameplayInputEnabled(bool e) override { input = e; }
    void setClearFloor(bool c) override { clearFloor = c; }
    void setPerformanceMonitoring(bool m) override { monitoring = m; }
    void setExternalHUD(bool e) override { external = e; }
    void setSound(std::shared_ptr<ArenaSound> s) override
    {
        sound = s;
        hadSound = hadSound || s;
    }
    void resize(platform::geometry::Size size) override { scene->setSize(size); }
    HUDSnapshot hudSnapshot() const override
    {
        // The snapshot is built anew on each call, so a field changed by the test shows up in the
        // next one.
        auto snapshot = plainSnapshot();
        snapshot.matchOver = matchOver;
        snapshot.paused = matchPaused;
        snapshot.matchResult = result;
        return snapshot;
    }
    bool resultPresentationPending() const override { return pending; }
    std::string decidedResultTitle() const override { return decided; }
    void startMatch(BotSelection selection, std::optional<BotSelection> rival) override
    {
        // Only the player's bot goes into the text. The rival is kept in lastRival, which is empty
        // when the controller names none.
        calls.push_back("startMatch " + std::string(selection.rawValue()));
        lastRival = rival;
    }
    void rematchSelected() override { calls.push_back("rematchSelected"); }
    void forcePause() override { calls.push_back("forcePause"); }
    void pauseForHost() override { calls.push_back("pauseForHost"); }
    void togglePause() override { calls.push_back("togglePause"); }
    void clearInputAndPause() override { calls.push_back("clearInputAndPause"); }
    void handleFocusLoss(bool preserving) override
    {
        // The two cases give different texts, so called("handleFocusLoss") is true only for a loss
        // that preserves nothing.
        calls.push_back(preserving ? "handleFocusLoss preserving" : "handleFocusLoss");
    }
    void cancelPendingPresentation() override { calls.push_back("cancelPendingPresentation"); }
    void presentationDidShow() override { calls.push_back("presentationDidShow"); }
    void presentationDidHide() override { calls.push_back("presentationDidHide"); }
    void applyVerifiedFinish(std::optional<std::string> id) override
    {
        // A missing finish is recorded as "finish -", which keeps it apart from a named one.
        calls.push_back("finish " + id.value_or("-"));
    }
    void showGraphitePlate() override {}
    void setVorkaTactic(const std::string& tactic, double seconds) override
    {
        tactics.emplace_back(tactic, seconds);
    }
    std::vector<std::pair<std::string, double>> tactics;
    // The false answer tells the caller that the scene did not use the key.
    bool forwardKeyEvent(const platform::shell::KeyEvent&, bool) override { return false; }
    void flagsChanged(const platform::shell::KeyEvent&) override {}
    void mouseEvent(const platform::shell::Event&) override {}

    bool called(const std::string& name) const
    {
        // Compares whole entries: after "startMatch kilnjaw", asking for "startMatch" alone gives
        // false. Entries are kept for the fake's lifetime, so the answer covers everything since
        // it was made, launch included.
        return std::find(calls.begin(), calls.end(), name) != calls.end();
    }
};

class FakeHUD final : public MatchHUDControl {
public:
    // A real view, so the tests can see whether the controller has hidden it.
    std::shared_ptr<platform::shell::View> hudView = std::make_shared<platform::shell::View>();
    std::string fightLabel;
    // Counts layout requests, since the number or lack of them is all there is to observe.
    int layouts = 0;
    std::shared_ptr<platform::shell::View> view() override { return hudView; }
    void update(const HUDSnapshot&) override {}
    void setFightLabel(const std::string& label) override { fightLabel = label; }
    void layout() override { ++layouts; }
};

class FakeControls final : public LauncherControl {
public:
    std::shared_ptr<platform::shell::View> panel = std::make_shared<platform::shell::View>();
    int shows = 0;
    OverlayPhase shownPhase = OverlayPhase::launcher;
    // Starts true so that a launch without a coach link has to switch it off actively.
    bool vorkaAvailable = true;
    bool navigates = false;
    std::shared_ptr<platform::shell::View> view() override { return panel; }
    platform::graphics::Color surface() const override { return platform::graphics::Color::rgb8(20, 22, 26); }
    void show(OverlayPhase phase, BotSelection, ArenaWindowMode, const std::optional<std::string>&,
              const std::optional<HUDSnapshot>&, bool, const std::optional<ArenaCircuit>&, bool) override
    {
        ++shows;
        // Of the many arguments only the phase is kept; the tests read the others from the
        // controller itself.
        shownPhase = phase;
    }
    void setVorkaAvailable(bool available) override { vorkaAvailable = available; }
    bool navigate(const platform::shell::KeyEvent& event) override
    {
        // With `navigates` set, a plain right arrow gives true and the same key with the command
        // modifier gives false, which leaves shortcuts to the menus.
        return navigates && !(event.modifierFlags & platform::shell::commandModifier);
    }
};

} // namespace clanktide::app_testing
