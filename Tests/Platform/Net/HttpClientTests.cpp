/*
 * Runs the HTTP client against a fake service on the loopback address, covering a normal exchange,
 * faults and limits, redirects, certificate checks, refused requests and connections, and
 * cancellation. Most tests script a reply for a path, send a request made by the helpers and
 * compare a short text form of the result, so responses and errors are checked alike. The service
 * records the requests it receives, which lets a test show that nothing was sent where nothing
 * should be. Work completes on an event loop that the tests have to keep running.
 */
#include "Platform/Net/HttpClient.hpp"
#include "Support/FakeCoachService.hpp"
#include "Support/NetLoop.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace platform::net;
using test_support::FakeCoachService;
using test_support::TestCertificates;
using Reply = FakeCoachService::Reply;

namespace {

HttpClient::Options trustingTheTestAuthority() { return {TestCertificates::shared().authorityPem}; }

HttpRequest post(const std::string& url, double deadline = 5)
{
    HttpRequest request;
    request.url = url;
    request.headers = {{"Authorization", "Bearer k"}, {"Content-Type", "application/json"}};
    request.body = "{}";
    request.deadline = deadline;
    return request;
}

// Turns either kind of result into text such as "response 200" or "error timedOut", so a table row
// can state its outcome as a string and a failed check prints what came instead.
std::string describe(const HttpResult& result)
{
    if (auto* r = std::get_if<HttpResponse>(&result)) return "response " + std::to_string(r->status);
    return std::string("error ") + rawValue(std::get<NetError>(result).kind);
}

// Compresses with the gzip command, which has to be installed. The process id in the file name
// keeps test runs going on at the same time apart, and -f lets gzip replace an output file left by
// an earlier run.
std::string gzipped(const std::string& text)
{
    const std::string path = testing::TempDir() + "/clanktide-gzip-" + std::to_string(::getpid());
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before gzip opens it.
    std::ofstream(path, std::ios::binary) << text;
    std::system(("gzip -f -n '" + path + "'").c_str());
    std::ifstream in(path + ".gz", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // gzip has already replaced the input with the .gz file, so this is the one file left to
    // delete.
    std::remove((path + ".gz").c_str());
    return bytes.str();
}

} // namespace

TEST(HttpClient, SendsTheRequestAsBuiltAndReturnsTheAnswer)
{
    FakeCoachService service;
    service.script("client/link",
                   Reply{.status = 200, .body = R"({"token":"t"})", .headers = {{"X-Extra", "1"}}});
    HttpClient client(trustingTheTestAuthority());
    HttpRequest request = post(service.origin() + "/api/vorka/client/link");
    request.body = R"({"a":1})";
    auto result = net_test::exchange(client, request);
    ASSERT_TRUE(result);
    auto* response = std::get_if<HttpResponse>(&*result);
    ASSERT_TRUE(response) << describe(*result);
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->contentType, "application/json");
    EXPECT_EQ(response->body, R"({"token":"t"})");

    auto seen = service.requests();
    // Exactly one request: an exchange that succeeds must not be sent twice.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/api/vorka/client/link");
    EXPECT_EQ(seen[0].header("Authorization"), "Bearer k");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    EXPECT_EQ(seen[0].header("Cookie"), "");
    EXPECT_EQ(seen[0].body, R"({"a":1})");
}

TEST(HttpClient, EndsEveryFaultOfTheServiceInATypedOutcome)
{
    // Declares 10 * 1024 * 1024 = 10485760 bytes but carries only five, so the expected refusal
    // has to rest on the declared length.
    const std::string tenMegabytes =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 10485760\r\n\r\n{\"a\":";
    std::string chunked =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
    // Chunk sizes are hexadecimal, so 400 means 1024 bytes. Seventy chunks make 71680 bytes, past
    // the 65536 of 64 KiB, and with no declared length the client can find that out only by
    // counting as they arrive.
    for (int i = 0; i < 70; ++i)
        chunked += "400\r\n" + std::string(1024, ' ') + "\r\n";
    chunked += "0\r\n\r\n";
    // 102400 spaces compress to a small fraction of that, so the declared length is well under the
    // limit and only the decompressed size passes it.
    const std::string zipped = gzipped(std::string(100 * 1024, ' '));
    const std::string gzip =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: gzip\r\nContent-Length: " +
        std::to_string(zipped.size()) + "\r\n\r\n" + zipped;

    // An HTTP error status still counts as a response; only timeouts, oversized bodies and broken
    // connections become errors here. The dripping body would need about 600 * 0.1 = 60 to finish
    // against a deadline of 0.5, so a timer restarted by each byte would never fire.
    const struct {
        const char* name;
        Reply reply;
        double deadline;
        std::string expected;
    } cases[] = {
        // The service's delays run far past the deadlines, so a slow machine cannot beat them.
        {"headers after the deadline", Reply{.delay = 60}, 0.3, "error timedOut"},
        // Each byte comes well within the deadline: only the whole exchange can run out of time.
        {"body dripping", Reply{.body = std::string(600, ' '), .dripInterval = 0.1}, 0.5, "error timedOut"},
        {"500 HTML", Reply{.status = 500, .contentType = "text/html", .body = "<h1>down</h1>"}, 5,
         "response 500"},
        {"401 with a challenge",
         Reply{.status = 401,
               .body = R"({"error":"Invalid key"})",
               .headers = {{"WWW-Authenticate", "Bearer"}}},
         5, "response 401"},
        {"declared 10 MB", Reply{.raw = tenMegabytes}, 5, "error tooLarge"},
        {"chunked past 64 KiB", Reply{.raw = chunked}, 5, "error tooLarge"},
        {"gzip past 64 KiB", Reply{.raw = gzip}, 5, "error tooLarge"},
        {"reset after the request", Reply{.fault = Reply::Fault::reset}, 5, "error connectionClosed"},
        {"closed mid-body", Reply{.body = std::string(200, ' '), .fault = Reply::Fault::closeMidBody}, 5,
         "error connectionClosed"},
    };
    // One client serves all the cases, so a fault that left it in a bad state would show in the
    // rows that follow.
    HttpClient client(trustingTheTestAuthority());
    for (const auto& c : cases) {
        FakeCoachService service;
        // A reset is retried once on a fresh connection; both attempts meet the fault.
        service.script("client/sync", c.reply, true);
        auto result =
            net_test::exchange(client, post(service.origin() + "/api/vorka/client/sync", c.deadline));
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(describe(*result), c.expected) << c.name;
        // The WWW-Authenticate challenge must not cost the caller the body, which holds the
        // service's own error text.
        if (auto* r = std::get_if<HttpResponse>(&*result); r && r->status == 401) {
            EXPECT_EQ(r->body, R"({"error":"Invalid key"})");
        }
    }
}

TEST(HttpClient, AnswersRedirectsWithoutFollowingThem)
{
    // The redirect target is a running service, so a followed redirect would be recorded there and
    // fail the last check.
    FakeCoachService elsewhere;
    // Clients commonly turn a POST into a GET on 301 and 302, while 307 and 308 keep method and
    // body; neither kind may be followed.
    for (int status : {301, 302, 307, 308}) {
        FakeCoachService service;
        service.script("client/sync",
                       Reply{.status = status,
                             .headers = {{"Location", elsewhere.origin() + "/api/vorka/client/sync"}}});
        HttpClient client(trustingTheTestAuthority());
        auto result = net_test::exchange(client, post(service.origin() + "/api/vorka/client/sync"));
        ASSERT_TRUE(result);
        EXPECT_EQ(describe(*result), "response " + std::to_string(status));
    }
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST(HttpClient, RefusesPeersItCannotVerify)
{
    const auto& certificates = TestCertificates::shared();
    const struct {
        const char* name;
        const TestCertificates::Pair* certificate;
    } cases[] = {
        {"untrusted authority", &certificates.stranger},
        {"wrong name", &certificates.otherName},
        {"expired", &certificates.expired},
    };
    HttpClient client(trustingTheTestAuthority());
    for (const auto& c : cases) {
        FakeCoachService service(FakeCoachService::Security::tls, c.certificate);
        auto result = net_test::exchange(client, post(service.origin() + "/api/vorka/client/link"));
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(describe(*result), "error tlsFailed") << c.name;
        // The handshake fails before any HTTP is sent, so the Authorization header does not reach
        // a peer that could not be verified.
        EXPECT_TRUE(service.requests().empty()) << c.name;
    }
    // The test authority is trusted only by the client that was given it.
    FakeCoachService service;
    HttpClient plainClient;
    auto result = net_test::exchange(plainClient, post(service.origin() + "/api/vorka/client/link"));
    ASSERT_TRUE(result);
    EXPECT_EQ(describe(*result), "error tlsFailed");
}

TEST(HttpClient, RefusesBeforeAnySocketAndCompletesLater)
{
    // This service does accept cleartext, so a request that slipped past the client's checks would
    // be recorded and fail the check after the loop.
    FakeCoachService plain(FakeCoachService::Security::plain);
    HttpClient client;
    const struct {
        const char* name;
        HttpRequest request;
        std::string expected;
    } cases[] = {
        {"cleartext to a name", post("http://coach.example.invalid/api/vorka/client/link"),
         "error cleartextRefused"},
        {"cleartext to localhost",
         post("http://localhost:" + std::to_string(plain.port()) + "/api/vorka/client/link"),
         "error cleartextRefused"},
        {"not a URL", post("https://"), "error invalidRequest"},
        {"header split",
         [&] {
             auto r = post(plain.origin() + "/api/vorka/client/link");
             // Sent as it stands, the CR LF would end this header and begin a second one,
             // X-Injected. The address is one the client accepts, so the header is the only ground
             // for refusal.
             r.headers.push_back({"Authorization", "Bearer k\r\nX-Injected: 1"});
             return r;
         }(),
         "error invalidRequest"},
    };
    for (const auto& c : cases) {
        bool completed = false;
        std::optional<HttpResult> result;
        // The token has to stay in scope until the answer comes, since destroying it cancels the
        // request.
        auto token = client.send(c.request, [&](HttpResult r) {
            completed = true;
            result = std::move(r);
        });
        // Even a refusal known at once is delivered from the event loop, so a caller's callback
        // does not run before send has returned its token.
        EXPECT_FALSE(completed) << c.name << ": completed inside send";
        net_test::runUntil([&] { return completed; });
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(describe(*result), c.expected) << c.name;
    }
    EXPECT_TRUE(plain.requests().empty());

    // Cleartext to the loopback literal is the one plain path.
    auto result = net_test::exchange(client, post(plain.origin() + "/api/vorka/client/link"));
    ASSERT_TRUE(result);
    EXPECT_EQ(describe(*result), "response 200");
}

TEST(HttpClient, ReportsRefusedConnections)
{
    // The port comes from a service that is then destroyed, so nothing should be listening on it
    // and the connection is refused at once instead of timing out.
    int port;
    {
        FakeCoachService gone;
        port = gone.port();
    }
    // The connection fails before any TLS handshake, so this client needs no test authority.
    HttpClient client;
    auto result = net_test::exchange(
        client, post("https://127.0.0.1:" + std::to_string(port) + "/api/vorka/client/link"));
    ASSERT_TRUE(result);
    EXPECT_EQ(describe(*result), "error connectionRefused");
}

TEST(HttpClient, NeverCompletesAfterCancelOrWhenTheClientGoes)
{
    FakeCoachService service;
    service.script("client/sync", Reply{.delay = 0.3}, true);
    // Answered only when the service stops: the client must go while these are in flight.
    service.script("client/hold", Reply{.delay = 600}, true);
    bool completed = false;
    {
        // Three requests are abandoned in three ways: `cancelled` by an explicit call, `destroyed`
        // when its token leaves the inner scope, and `dropped` when the outer scope ends, taking
        // its token and then the client.
        HttpClient client(trustingTheTestAuthority());
        auto cancelled = client.send(post(service.origin() + "/api/vorka/client/sync"),
                                     [&](HttpResult) { completed = true; });
        // Waiting until the service has the request makes the cancel hit an exchange in flight,
        // not one still unsent.
        ASSERT_TRUE(net_test::runUntil([&] { return !service.requests("client/sync").empty(); }));
        cancelled.cancel();
        // Long enough for the cancelled exchange's answer to come in.
        net_test::runFor(0.5);
        auto dropped = client.send(post(service.origin() + "/api/vorka/client/hold"),
                                   [&](HttpResult) { completed = true; });
        {
            auto destroyed = client.send(post(service.origin() + "/api/vorka/client/hold"),
                                         [&](HttpResult) { completed = true; });
        }
        ASSERT_TRUE(net_test::runUntil([&] { return !service.requests("client/hold").empty(); }));
    }
    // The loop runs on after the client has gone, so that a late callback would have the chance to
    // fire and be caught.
    net_test::runFor(0.5);
    EXPECT_FALSE(completed);

    // Two exchanges in flight at once each get their own answer.
    service.script("client/link", Reply{.body = R"({"n":1})"});
    HttpClient client(trustingTheTestAuthority());
    std::optional<HttpResult> first, second;
    // The 0.3 delay scripted for client/sync still applies, so the request sent first should be
    // answered last; handing out answers in sending order would give each callback the wrong body.
    // Both tokens are kept, as dropping either would cancel its exchange.
    auto a = client.send(post(service.origin() + "/api/vorka/client/sync"), [&](HttpResult r) { first = r; });
    auto b =
        client.send(post(service.origin() + "/api/vorka/client/link"), [&](HttpResult r) { second = r; });
    ASSERT_TRUE(net_test::runUntil([&] { return first && second; }));
    EXPECT_EQ(std::get<HttpResponse>(*second).body, R"({"n":1})");
    // The reply scripted for client/sync sets no body, so this is the fake service's default one.
    EXPECT_EQ(std::get<HttpResponse>(*first).body, "{}");
}
