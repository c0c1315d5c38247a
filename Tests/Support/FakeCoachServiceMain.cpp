#include "Support/FakeCoachService.hpp"

#include <nlohmann/json.hpp>

#include <QCoreApplication>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iostream>
#include <thread>

// The fake coach service as a program, for runs of the built game: it answers from a script file
// and appends each request to a log as one JSON line, until it is stopped.
//   fake-coach-service --script FILE --log FILE [--tls|--plain]
// The script is a JSON object from endpoint path to a list of replies, each {"status", "body" (an
// object or text), "content_type", "expires_in" (ms from now, put into the body's "command" and
// "opponent_directive"), "same_round" (the directive takes the request's "round")}; the last
// reply of a path repeats.

namespace {

volatile std::sig_atomic_t stopping = 0;

test_support::FakeCoachService::Reply replyFrom(const nlohmann::json& item)
{
    test_support::FakeCoachService::Reply reply;
    reply.status = item.value("status", 200);
    reply.contentType = item.value("content_type", std::string("application/json"));
    nlohmann::json body = item.value("body", nlohmann::json::object());
    const double expiresIn = item.value("expires_in", 0.0);
    const bool sameRound = item.value("same_round", false);
    reply.makeBody = [body, expiresIn, sameRound](const std::string& request) {
        if (body.is_string()) return body.get<std::string>();
        nlohmann::json made = body;
        const double now =
            std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        for (const char* key : {"command", "opponent_directive"})
            if (made.contains(key) && made[key].is_object()) made[key]["expires"] = now + expiresIn;
        const auto asked = nlohmann::json::parse(request, nullptr, false);
        if (sameRound && made.contains("opponent_directive") && asked.is_object() && asked.contains("round"))
            made["opponent_directive"]["round"] = asked["round"];
        return made.dump();
    };
    return reply;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::string scriptPath, logPath;
    auto security = test_support::FakeCoachService::Security::plain;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--script" && i + 1 < argc)
            scriptPath = argv[++i];
        else if (arg == "--log" && i + 1 < argc)
            logPath = argv[++i];
        else if (arg == "--tls")
            security = test_support::FakeCoachService::Security::tls;
        else if (arg == "--plain")
            security = test_support::FakeCoachService::Security::plain;
        else {
            std::cerr << "fake-coach-service: unknown argument " << arg << std::endl;
            return 2;
        }
    }
    test_support::FakeCoachService service(security);
    if (!scriptPath.empty()) {
        std::ifstream in(scriptPath);
        const nlohmann::json script = nlohmann::json::parse(in, nullptr, false);
        if (!script.is_object()) {
            std::cerr << "fake-coach-service: the script is not a JSON object" << std::endl;
            return 2;
        }
        for (const auto& [path, replies] : script.items())
            for (std::size_t i = 0; i < replies.size(); ++i)
                service.script(path, replyFrom(replies[i]), i + 1 == replies.size());
    }
    std::signal(SIGTERM, [](int) { stopping = 1; });
    std::signal(SIGINT, [](int) { stopping = 1; });
    std::cout << "FAKE_COACH_READY port=" << service.port() << std::endl;
    std::size_t logged = 0;
    while (!stopping) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto requests = service.requests();
        if (logPath.empty() || requests.size() == logged) continue;
        std::ofstream log(logPath, std::ios::app);
        for (; logged < requests.size(); ++logged) {
            const auto& r = requests[logged];
            nlohmann::json headers = nlohmann::json::object();
            for (const auto& [name, value] : r.headers)
                headers[name] = value;
            log << nlohmann::json{{"method", r.method},
                                  {"path", r.path},
                                  {"headers", headers},
                                  {"body", r.body},
                                  {"time", r.time}}
                       .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                << "\n";
        }
    }
    return 0;
}
