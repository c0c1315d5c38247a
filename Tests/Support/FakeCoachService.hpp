#pragma once

#include "Support/TestCertificates.hpp"

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace test_support {

// A coach service on 127.0.0.1 for tests: HTTP/1.1 over TLS or plain, keeping connections alive,
// answering POSTs under "/api/vorka/" from per-path scripts (else 404) and recording every request.
// Its threads block on their sockets, so it answers while the test's own thread waits.
class FakeCoachService {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;

    struct Reply {
        int status = 200;
        std::string contentType = "application/json";
        std::string body = "{}";
        // Called at reply time with the request's body, for fields such as "expires" that are
        // relative to now.
        std::function<std::string(const std::string& request)> makeBody = nullptr;
        Headers headers = {};
        // Sent instead of the answer built from the fields above.
        std::string raw = {};
        double delay = 0;        // seconds before the first byte
        double dripInterval = 0; // the body one byte at a time
        enum class Fault { none, reset, closeMidBody } fault = Fault::none;
    };

    struct Request {
        std::string method, path;
        Headers headers;
        std::string body;
        double time = 0; // seconds since the service started

        std::string header(const std::string& name) const;
    };

    enum class Security { tls, plain };

    // `certificate` is the server's (TLS only); the loopback one by default.
    explicit FakeCoachService(Security security = Security::tls,
                              const TestCertificates::Pair* certificate = nullptr);
    ~FakeCoachService();
    FakeCoachService(const FakeCoachService&) = delete;
    FakeCoachService& operator=(const FakeCoachService&) = delete;

    int port() const { return port_; }
    std::string origin() const;

    // Queues answers for a path ("client/sync"); the last one stays when `sticky`.
    void script(const std::string& path, Reply reply, bool sticky = false);
    std::vector<Request> requests() const;
    std::vector<Request> requests(const std::string& path) const;
    int handshakes() const { return handshakes_; }

private:
    void acceptLoop(int listener);
    void serve(int descriptor);
    Reply nextReply(const std::string& path);

    Security security_;
    TestCertificates::Pair certificate_;
    int port_ = 0;
    int listener_ = -1;
    std::atomic<bool> stopping_{false};
    std::atomic<int> handshakes_{0};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::vector<std::thread> connections_;
    std::map<std::string, std::deque<Reply>> scripts_;
    std::map<std::string, bool> sticky_;
    std::vector<Request> requests_;
    double started_ = 0;
};

} // namespace test_support
