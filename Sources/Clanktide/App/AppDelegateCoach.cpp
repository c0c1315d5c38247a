/*
 * Connects the coach service to the running match. makeCoachLink resolves the service address and
 * builds a VorkaConnection, handing it the timers, key recovery and desktop actions defined here.
 * wireCoach then gives the link callbacks that read match telemetry, start a match, set a tactic
 * and label the rival. They hold the controller weakly and look up its state on each call, so the
 * link can outlive the controller or run without a scene.
 */
#include "Clanktide/App/AppDelegate.hpp"

#include "Clanktide/App/ArenaView.hpp"
#include "Clanktide/App/Collaborators.hpp"
#include "Clanktide/Coach/MatchTelemetry.hpp"
#include "Clanktide/Coach/VorkaConnection.hpp"
#include "Platform/Net/HttpClient.hpp"
#include "Platform/Shell/Alert.hpp"
#include "Platform/Shell/Application.hpp"
#include "Platform/Shell/MainQueue.hpp"
#include "Platform/Shell/Pasteboard.hpp"
#include "Platform/Shell/Workspace.hpp"

#include <cstdio>
#include <cstdlib>
#include <thread>

#ifndef CLANKTIDE_COACH_SERVICE
// Applies only when the build defines no value; a non-empty environment variable of the same name
// overrides either at run time.
#define CLANKTIDE_COACH_SERVICE "https://coach.clanktide.invalid"
#endif

namespace clanktide {

using namespace platform::shell;

namespace {

class MainQueueScheduler : public CoachScheduler {
public:
    CoachTimer after(double seconds, std::function<void()> block) override
    {
        // The cancel callback shares ownership of the timer, so the handle stays valid for as long
        // as that callback exists.
        auto timer = std::make_shared<Timer>(MainQueue::after(seconds, std::move(block)));
        return CoachTimer([timer] { timer->cancel(); });
    }
};

// The key file's first fsync can stall for a while; the main thread only gets the answer.
void recoverOffTheMainThread(std::function<void(VorkaConnection::KeyResult)> done)
{
    // The worker only carries `done`; the call itself happens on the main queue, where controller
    // state may be touched. Both lambdas are mutable because captures are otherwise const and
    // std::move would copy them. The thread is detached, so nobody waits for it.
    std::thread([done = std::move(done)]() mutable {
        auto key = AccountKeyFile::recover(AccountKeyFile::dataHome());
        MainQueue::async([done = std::move(done), key = std::move(key)]() mutable { done(std::move(key)); });
    }).detach();
}

CoachOutlets desktopOutlets()
{
    CoachOutlets outlets;
    outlets.openUrl = [](const std::string& url) { return Workspace::open(url); };
    outlets.hasHandler = [](const std::string& scheme) { return Workspace::hasHandler(scheme); };
    outlets.copyText = [](const std::string& text) {
        Pasteboard::general().clearContents();
        Pasteboard::general().setString(text);
    };
    outlets.alert = [](const std::string& message, const std::string& informative) {
        Alert alert;
        alert.messageText = message;
        alert.informativeText = informative;
        alert.runModal();
    };
    outlets.isModal = [] {
        auto* app = Application::shared();
        return app && app->modalDepth() > 0;
    };
    outlets.reportError = [](const std::string& line) {
        std::fputs((line + "\n").c_str(), stderr);
        std::fflush(stderr);
    };
    return outlets;
}

} // namespace

std::shared_ptr<CoachLink>
AppDelegate::Services::makeCoachLink(const std::function<void(const std::string&)>& writeError)
{
    const char* variable = std::getenv("CLANKTIDE_COACH_SERVICE");
    // A variable that is set but empty counts as unset and falls back to the built-in address.
    const std::string text = variable && *variable ? variable : CLANKTIDE_COACH_SERVICE;
    auto parsed = platform::net::ServiceAddress::parse(text);
    if (auto* reason = std::get_if<std::string>(&parsed)) {
        if (writeError) writeError("Clanktide coach: service address refused: " + *reason);
        return nullptr;
    }
    auto& address = std::get<platform::net::ServiceAddress>(parsed);
    if (address.isPlaceholder()) return nullptr;
    return std::make_shared<VorkaConnection>(VorkaConnection::Collaborators{
        .transport = std::make_shared<platform::net::HttpClient>(),
        .address = address,
        .clock = CoachClock::system(),
        .scheduler = std::make_shared<MainQueueScheduler>(),
        .keyWorker = recoverOffTheMainThread,
        .outlets = desktopOutlets(),
    });
}

void AppDelegate::wireCoach()
{
    auto link = services_.coachLink;
    if (!link) return;
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    link->snapshot = [weak]() -> nlohmann::json {
        auto self = weak.lock();
        auto* arena = self ? self->scene() : nullptr;
        // Without a controller or scene the link still gets a JSON object, just an empty one.
        if (!arena) return nlohmann::json::object();
        return MatchTelemetry::make(arena->hudSnapshot(), self->flow.phase, self->resultTitle);
    };
    link->start = [weak](const std::string& player, const std::string& opponent) {
        auto self = weak.lock();
        // A match can be started from outside only while the launcher is showing, so a request
        // never interrupts a match or a result.
        if (!self || self->flow.phase != OverlayPhase::launcher) return false;
        auto mine = BotSelection::fromRawValue(player);
        auto rival = BotSelection::fromRawValue(opponent);
        // Both names are checked before anything is changed, so one unknown name leaves the saved
        // bot and the opponent as they were.
        if (!mine || !rival) return false;
        self->services_.preferences.setSelectedBot(*mine);
        // Set before beginMatch, so the opponent is in place when the match starts.
        self->vorkaOpponent = *rival;
        self->beginMatch(*mine, false);
        return true;
    };
    link->tactic = [weak](const std::string& tactic, double seconds) {
        auto self = weak.lock();
        if (auto* arena = self ? self->scene() : nullptr) arena->setVorkaTactic(tactic, seconds);
    };
    link->driver = [weak](const std::string& driver) {
        auto self = weak.lock();
        // During a circuit the fight label is left alone.
        if (!self || self->circuit || !self->matchHUD_) return;
        // A driver name other than the two listed gives LOCAL MATCH, so an unknown value is never
        // shown as a Vorka rival.
        self->matchHUD_->setFightLabel(driver == "vorka_bot"   ? "VORKA BOT RIVAL"
                                       : driver == "vorka_api" ? "VORKA AI RIVAL"
                                                               : "LOCAL MATCH");
    };
}

} // namespace clanktide
