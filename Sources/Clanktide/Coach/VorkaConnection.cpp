/*
 * Runs the coach link as chains of asynchronous steps: connect obtains an account key and then a
 * link token, the token starts the poll loop, and a poll reply may start a match, set the rival's
 * tactic or launch a strategy request. A chain is a Task whose cancelled flag is tested when a
 * wait ends, since the link may have moved on meanwhile. generation_ rises when a token is taken
 * or given up, which marks work begun before that as stale. Replies to linking, polling and
 * strategy requests wait in whenFree while an alert is up.
 */
#include "Clanktide/Coach/VorkaConnection.hpp"

#include <algorithm>

namespace clanktide {

using nlohmann::json;

// One chain of completions. Cancelling drops its exchange and timer, so neither calls back.
struct VorkaConnection::Task {
    bool cancelled = false;
    // Set for poll tasks only: the link's generation_ when the loop began. The loop ends once the
    // two differ.
    std::uint64_t generation = 0;
    std::string key;   // the poll loop's account key
    std::string round; // the decision's round
    platform::net::RequestToken exchange;
    CoachTimer timer;

    void cancel()
    {
        cancelled = true;
        exchange.cancel();
        timer.cancel();
    }
};

namespace {
constexpr double alertRecheck = 0.05;
constexpr const char* accepted = "Accepted by desktop";
constexpr const char* rejected = "Rejected: return to launcher";
} // namespace

VorkaConnection::VorkaConnection(Collaborators collaborators) : c_(std::move(collaborators)) {}

// Pending callbacks share ownership of their tasks, so a task can outlive the link and has to be
// cancelled here explicitly.
VorkaConnection::~VorkaConnection()
{
    cancel(poll_);
    cancel(decision_);
    cancel(link_);
    for (auto& task : disconnects_)
        task->cancel();
}

bool VorkaConnection::isLinkToken(std::string_view text)
{
    if (text.size() != 64) return false;
    // Trailing "=" padding is skipped, but the first character is always checked, so 64 "=" signs
    // fail. An "=" before any other character fails too.
    std::size_t end = text.size();
    while (end > 1 && text[end - 1] == '=')
        --end;
    for (char c : text.substr(0, end)) {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum && std::string_view("-._~+/").find(c) == std::string_view::npos) return false;
    }
    return true;
}

void VorkaConnection::cancel(std::shared_ptr<Task>& slot)
{
    if (slot) slot->cancel();
    slot.reset();
}

void VorkaConnection::whenFree(const std::shared_ptr<Task>& task, std::function<void()> step)
{
    // With isModal unset no alert is assumed, and the step runs inside this call.
    if (!c_.outlets.isModal || !c_.outlets.isModal()) return step();
    std::weak_ptr<VorkaConnection> weak = weak_from_this();
    // The step is handed on from one recheck to the next, so it runs at most once. It is dropped
    // if the task is cancelled or the link goes.
    task->timer = c_.scheduler->after(alertRecheck, [weak, task, step = std::move(step)]() mutable {
        if (auto self = weak.lock(); self && !task->cancelled) self->whenFree(task, std::move(step));
    });
}

platform::net::RequestToken VorkaConnection::request(const std::string& path, const json& body,
                                                     const std::string& credential,
                                                     std::function<void(CoachRequest::Result)> done)
{
    return CoachRequest::send(*c_.transport, c_.address, path, body, credential, std::move(done),
                              c_.requestDeadline);
}

json VorkaConnection::telemetry() const
{
    json body = snapshot ? snapshot() : json::object();
    // sync writes keys into this value, and a keyed write to an array or a number would throw.
    if (!body.is_object()) body = json::object();
    return body;
}

void VorkaConnection::apply(const std::string& tactic, const std::string& driver, double ttl)
{
    // Recorded before the callbacks run and whether or not they are set, because the next sync
    // reports these values to the service.
    appliedTactic_ = tactic;
    appliedDriver_ = driver;
    if (this->tactic) this->tactic(tactic, ttl);
    if (this->driver) this->driver(driver);
}

// --- Linking -------------------------------------------------------------------------------

void VorkaConnection::connect()
{
    // Already linked: the room opens again with the present token, without a new exchange.
    if (!token_.empty()) return CoachHandOff::openRoom(c_.outlets, c_.address, token_);
    if (connecting_) return;
    // Stays set until the key fails or linked finishes, so a second connect in between does
    // nothing.
    connecting_ = true;
    // A disconnect during linking raises generation_, and linked then ignores the token. For
    // example, 0 is captured here, disconnect makes it 1, and the late reply no longer matches.
    const std::uint64_t generation = generation_;
    auto task = std::make_shared<Task>();
    link_ = task;
    std::weak_ptr<VorkaConnection> weak = weak_from_this();
    c_.keyWorker([weak, task, generation](KeyResult key) {
        auto self = weak.lock();
        if (!self || task->cancelled) return;
        // An alert may hold this step back, so the link and the task are checked again inside it.
        self->whenFree(task, [weak, task, generation, key = std::move(key)] {
            auto self = weak.lock();
            if (!self || task->cancelled) return;
            if (auto* error = std::get_if<CoachError>(&key)) {
                if (self->link_ == task) self->link_.reset();
                CoachHandOff::showError(self->c_.outlets, *error);
                self->connecting_ = false;
                return;
            }
            const std::string account = std::get<AccountKey>(key).value;
            task->exchange =
                self->request("client/link", json::object(), account,
                              [weak, task, generation, account](CoachRequest::Result result) {
                                  auto self = weak.lock();
                                  if (!self || task->cancelled) return;
                                  self->whenFree(task, [weak, task, generation, account, result] {
                                      if (auto self = weak.lock(); self && !task->cancelled)
                                          self->linked(task, generation, account, result);
                                  });
                              });
        });
    });
}

void VorkaConnection::linked(const std::shared_ptr<Task>& task, std::uint64_t generation,
                             const std::string& key, CoachRequest::Result result)
{
    if (link_ == task) link_.reset();
    if (auto* error = std::get_if<CoachError>(&result)) {
        CoachHandOff::showError(c_.outlets, *error);
        connecting_ = false;
        return;
    }
    const json& reply = std::get<json>(result);
    const auto token = CoachReply::text(reply, "token");
    // A stale, missing or malformed token opens no room and starts no loop, but connecting_ is
    // still cleared below so that connect can be tried again.
    if (generation_ == generation && token && isLinkToken(*token)) {
        token_ = *token;
        // Must come before startPoll, which stamps the new task with this value; raised
        // afterwards, it would end the loop at its first step.
        ++generation_;
        CoachHandOff::openRoom(c_.outlets, c_.address, token_);
        startPoll(key);
    }
    connecting_ = false;
}

// --- The poll loop ---------------------------------------------------------------------------

void VorkaConnection::startPoll(const std::string& key)
{
    // Keeps at most one poll loop alive.
    cancel(poll_);
    auto task = std::make_shared<Task>();
    task->generation = generation_;
    task->key = key;
    poll_ = task;
    // The first exchange on a later turn, with no sleep before it.
    std::weak_ptr<VorkaConnection> weak = weak_from_this();
    task->timer = c_.scheduler->after(0, [weak, task] {
        if (auto self = weak.lock()) self->pollStep(task);
    });
}

void VorkaConnection::pollStep(const std::shared_ptr<Task>& task)
{
    // Tested now and again inside the step, because a disconnect may come while an alert holds the
    // step back.
    if (task->cancelled || generation_ != task->generation) return;
    std::weak_ptr<VorkaConnection> weak = weak_from_this();
    whenFree(task, [weak, task] {
        auto self = weak.lock();
        if (self && !task->cancelled && self->generation_ == task->generation) self->sync(task);
    });
}

void VorkaConnection::sync(const std::shared_ptr<Task>& task)
{
    json body = telemetry();
    // Written after the telemetry, so these replace any snapshot fields of the same names.
    body["client_version"] = clientVersion;
    body["opponent_tactic"] = appliedTactic_;
    body["opponent_driver"] = appliedDriver_;
    body["link_token"] = token_;
    body["command_id"] = commandID_;
    body["command_status"] = commandStatus_;

    std::string round = CoachReply::text(body, "round").value_or("");
    // activeRound_ starts empty, so the first named round counts as a change too. Clearing
    // lastDecision_ lets a new round ask for a tactic without waiting out the interval.
    if (round != activeRound_) {
        activeRound_ = round;
        cancel(decision_);
        apply("balanced", "local", longestTactic);
        lastDecision_.reset();
    }
    std::weak_ptr<VorkaConnection> weak = weak_from_this();
    // Shared by the exchange and the decision that follows it, never copied.
    auto sent = std::make_shared<const json>(std::move(body));
    task->exchange =
        request("client/sync", *sent, task->key, [weak, task, sent, round](CoachRequest::Result result) {
            auto self = weak.lock();
            if (!self || task->cancelled) return;
            self->whenFree(task, [weak, task, sent, round, result = std::move(result)] {
                auto self = weak.lock();
                if (self && !task->cancelled) self->synced(task, *sent, round, result);
            });
        });
}

void VorkaConnection::synced(const std::shared_ptr<Task>& task, const json& body, const std::string& round,
                             CoachRequest::Result result)
{
    std::weak_ptr<VorkaConnection> weak = weak_from_this();
    // Every exchange is followed by the sleep, whatever it decided.
    struct Sleep {
        VorkaConnection& link;
        const std::shared_ptr<Task>& task;
        std::weak_ptr<VorkaConnection> weak;
        ~Sleep()
        {
            // Runs at whichever return synced takes. If a callback such as start led to a
            // disconnect, the task is cancelled by now and the loop is not armed again.
            if (task->cancelled) return;
            task->timer = link.c_.scheduler->after(link.c_.pollInterval, [weak = weak, task = task] {
                if (auto self = weak.lock()) self->pollStep(task);
            });
        }
    } sleep{*this, task, weak};

    // A failed poll gives the rival back to local control, but leaves a pending decision running
    // and the loop alive.
    if (std::holds_alternative<CoachError>(result)) return apply("balanced", "local", longestTactic);
    const json& reply = std::get<json>(result);
    const double now = c_.clock.wallMilliseconds();
    // Judged by the telemetry that was sent, not by the match as it stands when the reply arrives.
    const bool fight = CoachReply::text(body, "phase") == "fight";

    if (const json* command = CoachReply::object(reply, "command")) {
        const auto id = CoachReply::text(*command, "id");
        const auto expires = CoachReply::number(*command, "expires");
        const auto player = CoachReply::text(*command, "player");
        const auto opponent = CoachReply::text(*command, "opponent");
        if (id && *id != commandID_ && expires && *expires > now && player && opponent) {
            // Recorded before the start attempt and kept even if that is rejected, so the same id
            // is not tried twice. The next sync carries the id and its status back.
            commandID_ = *id;
            const bool started = start && start(*player, *opponent);
            commandStatus_ = started ? accepted : rejected;
        }
    }

    if (const json* directive = CoachReply::object(reply, "opponent_directive")) {
        const auto expires = CoachReply::number(*directive, "expires");
        const auto directiveRound = CoachReply::text(*directive, "round");
        const auto tactic = CoachReply::text(*directive, "tactic");
        // A directive without a round compares unequal to any round, so it is ignored.
        if (expires && *expires > now && directiveRound == round && fight && tactic) {
            cancel(decision_);
            // The stamps are in milliseconds: 4000 ms left gives 4 s, while 20000 ms left gives 20
            // s, cut to 15. A directive also overrides a decision still pending.
            apply(*tactic, "vorka_bot", std::clamp((*expires - now) / 1000, 0.0, longestTactic));
            return;
        }
    }

    if (CoachReply::isTrue(reply, "adaptive") && fight) {
        const double monotonic = c_.clock.monotonicSeconds();
        // The comparison is strict: after a decision at 100 s, a poll at 112 s asks for nothing
        // and one at 112.1 s may. A decision still pending blocks another, however old it is.
        if ((!lastDecision_ || monotonic - *lastDecision_ > decisionInterval) && !decision_) {
            lastDecision_ = monotonic;
            startDecision(body, round);
        }
        // Returns without apply, so the current tactic stays until the decision answers.
        return;
    }
    cancel(decision_);
    apply("balanced", "local", longestTactic);
}

void VorkaConnection::startDecision(const json& body, const std::string& round)
{
    auto task = std::make_shared<Task>();
    task->round = round;
    decision_ = task;
    std::weak_ptr<VorkaConnection> weak = weak_from_this();
    // The bearer here is the link token, whereas the client paths use the account key.
    task->exchange = request("connector/strategy", body, token_, [weak, task](CoachRequest::Result result) {
        auto self = weak.lock();
        if (!self || task->cancelled) return;
        self->whenFree(task, [weak, task, result = std::move(result)] {
            auto self = weak.lock();
            if (!self || task->cancelled) return;
            if (auto* reply = std::get_if<json>(&result)) {
                // A reply without a tactic counts as "balanced", still with "vorka_api" as the
                // driver.
                if (self->activeRound_ == task->round)
                    self->apply(CoachReply::text(*reply, "tactic").value_or("balanced"), "vorka_api",
                                longestTactic);
            } else {
                self->apply("balanced", "local", longestTactic);
            }
            // Until this slot is empty, synced starts no further decision.
            if (self->decision_ == task) self->decision_.reset();
        });
    });
}

// --- Disconnecting and the hand-off -----------------------------------------------------------

void VorkaConnection::disconnect()
{
    // Copied because token_ is cleared below, long before the key arrives and the request is sent.
    const std::string remembered = token_;
    cancel(poll_);
    cancel(decision_);
    // Also makes a link request still under way stale, as link_ itself is not cancelled here.
    ++generation_;
    token_.clear();
    apply("balanced", "local", longestTactic);

    auto task = std::make_shared<Task>();
    // Kept apart from the other slots, so a new connect can run while earlier disconnects are
    // still being delivered.
    disconnects_.push_back(task);
    std::weak_ptr<VorkaConnection> weak = weak_from_this();
    auto finish = [weak, task] {
        if (auto self = weak.lock()) std::erase(self->disconnects_, task);
    };
    c_.keyWorker([weak, task, remembered, finish](KeyResult key) {
        auto self = weak.lock();
        if (!self || task->cancelled) return;
        if (!std::holds_alternative<AccountKey>(key)) return finish();
        // The reply and any failure are of no interest; the token is kept only to let it arrive.
        task->exchange =
            self->request("client/disconnect", json{{"link_token", remembered}},
                          std::get<AccountKey>(key).value, [finish](CoachRequest::Result) { finish(); });
    });
}

void VorkaConnection::ask() { CoachHandOff::ask(c_.outlets, telemetry()); }

} // namespace clanktide
