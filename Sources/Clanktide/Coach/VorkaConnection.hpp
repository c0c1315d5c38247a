#pragma once

#include "Clanktide/Coach/AccountKeyFile.hpp"
#include "Clanktide/Coach/CoachHandOff.hpp"
#include "Clanktide/Coach/CoachLink.hpp"
#include "Clanktide/Coach/CoachRequest.hpp"
#include "Clanktide/Coach/CoachTime.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace clanktide {

// The coach link: links the game to the coach service, posts the match telemetry every 3 s, takes
// up remote start commands and rival directives from the replies, asks for an adaptive tactic at
// most once per 12 s, and disconnects. Main thread only; made with std::make_shared, its tasks
// hold it weakly, so a link that goes ends them all.
class VorkaConnection : public CoachLink, public std::enable_shared_from_this<VorkaConnection> {
public:
    using KeyResult = std::variant<AccountKey, CoachError>;
    // Reads or makes the account key off the main thread; `done` runs on the main thread later.
    using KeyWorker = std::function<void(std::function<void(KeyResult)> done)>;

    struct Collaborators {
        std::shared_ptr<platform::net::HttpTransport> transport;
        platform::net::ServiceAddress address;
        CoachClock clock;
        std::shared_ptr<CoachScheduler> scheduler;
        KeyWorker keyWorker;
        CoachOutlets outlets;
        // Over the whole exchange.
        double requestDeadline = CoachRequest::deadline;
        // The sleep after each exchange.
        double pollInterval = 3;
    };

    static constexpr double decisionInterval = 12;
    static constexpr double longestTactic = 15;
    static constexpr const char* clientVersion = "1.8.0";

    explicit VorkaConnection(Collaborators collaborators);
    ~VorkaConnection() override;

    void connect() override;
    void ask() override;
    void disconnect() override;
    void apply(const std::string& tactic, const std::string& driver, double ttl);

    // For the controller's tests and the diagnostics.
    const std::string& appliedTactic() const { return appliedTactic_; }
    const std::string& appliedDriver() const { return appliedDriver_; }
    bool isLinked() const { return !token_.empty(); }
    bool isConnecting() const { return connecting_; }
    bool isPolling() const { return bool(poll_); }
    bool isDeciding() const { return bool(decision_); }

    // The token the service issues: exactly 64 characters of the bearer token set.
    static bool isLinkToken(std::string_view text);

    struct Task;

private:
    void startPoll(const std::string& key);
    void pollStep(const std::shared_ptr<Task>& task);
    void sync(const std::shared_ptr<Task>& task);
    void synced(const std::shared_ptr<Task>& task, const nlohmann::json& body, const std::string& round,
                CoachRequest::Result result);
    void startDecision(const nlohmann::json& body, const std::string& round);
    void cancel(std::shared_ptr<Task>& slot);
    // Runs `step` now, or once no alert is up.
    void whenFree(const std::shared_ptr<Task>& task, std::function<void()> step);
    void linked(const std::shared_ptr<Task>& task, std::uint64_t generation, const std::string& key,
                CoachRequest::Result result);
    nlohmann::json telemetry() const;
    platform::net::RequestToken request(const std::string& path, const nlohmann::json& body,
                                        const std::string& credential,
                                        std::function<void(CoachRequest::Result)> done);

    Collaborators c_;
    std::string appliedTactic_ = "balanced";
    std::string appliedDriver_ = "local";
    std::shared_ptr<Task> poll_;
    std::string token_;
    bool connecting_ = false;
    std::uint64_t generation_ = 0;
    std::string commandID_;
    std::string commandStatus_;
    std::optional<double> lastDecision_; // monotonic seconds; none is the distant past
    std::shared_ptr<Task> decision_;
    std::string activeRound_;
    std::shared_ptr<Task> link_;
    std::vector<std::shared_ptr<Task>> disconnects_;
};

} // namespace clanktide
