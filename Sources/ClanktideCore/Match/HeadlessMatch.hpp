#pragma once

#include "ClanktideCore/Match/ArenaScene.hpp"
#include "Platform/Scene/FrameHost.hpp"
#include "Platform/Shell/InputEvent.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace clanktide {

// A match without a window: an `ArenaScene` in a headless frame host, seeded, with a rival chosen
// and a single bout started. Frames run at an accumulated time; input goes in through the
// scene's own handlers. The warm-up's renders succeed (one shared 1 × 1 texture) unless asked to
// fail. For tests, benchmarks, the soak and the self-check.
class HeadlessMatch {
public:
    struct Options {
        platform::geometry::Size viewSize{1280, 800};
        std::uint64_t seed = 1;
        BotKind player = BotKind::kilnjaw;
        BotKind rival = BotKind::slagbar;
        // A bout with its 3 s countdown, or a reset straight into the fight.
        bool countdown = true;
        bool reducedMotion = false;
        // Whether host frames evaluate actions.
        bool runActions = false;
        // The scene's world only, built as a scene that is never shown builds it: the size set
        // again and `ensureWorld()`, no host, so node renders give none; its own kilnjaw against
        // slagbar, no match started. `player`, `rival` and `countdown` are not used.
        bool worldOnly = false;
        // Wins over the seed for the floor saws' schedule.
        std::optional<std::uint64_t> floorSawSeed;
    };

    struct Result {
        std::optional<std::string> title;
        std::optional<HUDMatchResult> result;
        std::optional<HUDMatchFinishReason> reason;
        int frames = 0;
        // No result within the frame bound.
        bool hung = false;
    };

    HeadlessMatch();
    explicit HeadlessMatch(Options options);
    HeadlessMatch(const HeadlessMatch&) = delete;
    HeadlessMatch& operator=(const HeadlessMatch&) = delete;

    ArenaScene& scene() { return *scene_; }
    const std::shared_ptr<ArenaScene>& scenePointer() const { return scene_; }
    Match& match() { return scene_->match(); }
    platform::scene::FrameHost& host() { return host_; }
    double time() const { return time_; }

    // One host frame `dt` seconds after the previous one (the first at time 0).
    void frame(double dt);
    void setRendersFail(bool fail) { rendersFail_ = fail; }

    // Keys, by the game's key codes; the characters default to what the key types.
    void press(std::uint16_t key, platform::shell::ModifierFlags modifiers = 0, bool repeat = false);
    void release(std::uint16_t key, platform::shell::ModifierFlags modifiers = 0);
    void tap(std::uint16_t key, platform::shell::ModifierFlags modifiers = 0);
    // Mouse, in scene or arena world points.
    void moveMouse(platform::geometry::Point scenePoint);
    void moveMouseInWorld(platform::geometry::Point worldPoint);
    void click(platform::geometry::Point scenePoint);
    void clickInWorld(platform::geometry::Point worldPoint);
    void mouseUp(platform::geometry::Point scenePoint);

    // Frames of `dt` until the result is reported (`onResult`), at most `maxFrames`; calls `beforeFrame`
    // ahead of each one.
    Result runToResult(double dt, int maxFrames, const std::function<void()>& beforeFrame = {});

    // The text a key types, as the shell would deliver it.
    static std::string characters(std::uint16_t key);

private:
    platform::shell::KeyEvent keyEvent(std::uint16_t key, platform::shell::ModifierFlags modifiers,
                                       bool repeat) const;
    platform::shell::MouseEvent mouseEvent(platform::geometry::Point scenePoint,
                                           platform::shell::EventType type) const;

    platform::scene::FrameHost host_;
    std::shared_ptr<ArenaScene> scene_;
    double time_ = 0;
    bool started_ = false;
    bool rendersFail_ = false;
};

} // namespace clanktide
