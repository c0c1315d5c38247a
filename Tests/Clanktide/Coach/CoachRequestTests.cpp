/*
 * Checks how a coach request is written, sent and read back. The reply table runs without a
 * network and feeds ready-made results to CoachRequest::result, while the last test posts through
 * the real client to a fake TLS service. The helpers reduce a result to one line, starting with ok
 * or error, so that both kinds compare as strings. Bodies that cannot be written must fail before
 * the transport is touched.
 */
#include "Clanktide/Coach/CoachJSON.hpp"
#include "Clanktide/Coach/CoachRequest.hpp"
#include "Platform/Net/HttpClient.hpp"
#include "Support/FakeCoachService.hpp"
#include "Support/NetLoop.hpp"

#include <gtest/gtest.h>

using namespace clanktide;
using namespace platform::net;
using nlohmann::json;
using test_support::FakeCoachService;

namespace {

// An error keeps only its domain text, and a success is dumped with sorted keys, so the order of
// fields in the reply does not matter.
std::string outcome(const CoachRequest::Result& result)
{
    if (auto* error = std::get_if<CoachError>(&result)) return "error " + error->domain;
    return "ok " + std::get<json>(result).dump();
}

HttpResult response(int status, std::string body, std::string type = "application/json")
{
    return HttpResponse{status, std::move(type), {}, std::move(body)};
}

// The outer object counts as the first level, so nested(3) gives an object holding two nested
// arrays. The depth must be at least 1, as a smaller one would make the repeat count negative.
std::string nested(int depth)
{
    return R"({"token":"t","a":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

// Throws when the origin does not parse, which fails the test at once.
ServiceAddress address(const std::string& origin)
{
    return std::get<ServiceAddress>(ServiceAddress::parse(origin));
}

} // namespace

// With status 200, a body that is malformed, too deep or not of JSON type still counts as a
// success with an empty object. Any other status is an error, and its own text is used only if the
// body is JSON and that text is a string.
TEST(CoachRequest, ReadsRepliesByTheServiceRules)
{
    // The expected texts show the filtering. Top-level values and those one object down survive,
    // while arrays and deeper objects are dropped, so nested(32) keeps its token alone. Control
    // characters vanish without a space, turning "Down\nfor" into "Downfor", and an error of 300
    // characters is cut to 200.
    const struct {
        const char* name;
        HttpResult reply;
        std::string expected;
    } cases[] = {
        {"object", response(200, R"({"token":"t"})"), R"(ok {"token":"t"})"},
        {"JSON type with parameters", response(200, "{\"a\":1}", "Application/JSON; charset=utf-8"),
         R"(ok {"a":1})"},
        {"array", response(200, "[]"), "ok {}"},
        {"malformed", response(200, "{\"a\":"), "ok {}"},
        {"bad UTF-8", response(200, "{\"a\":\"\xff\"}"), "ok {}"},
        {"32 levels", response(200, nested(32)), R"(ok {"token":"t"})"},
        {"only what the link reads",
         response(200, R"({"c":{"id":"x","deep":{"n":1},"list":[1]},"l":[2],"b":true})"),
         R"(ok {"b":true,"c":{"id":"x"}})"},
        {"a bare scalar", response(200, "5"), "ok {}"},
        {"trailing bytes", response(200, "{} x"), "ok {}"},
        {"33 levels", response(200, nested(33)), "ok {}"},
        {"object as HTML", response(200, R"({"token":"t"})", "text/html"), "ok {}"},
        {"401 with its error", response(401, R"({"error":"Invalid key"})"), "error Invalid key"},
        {"500 maintenance", response(500, R"({"error":"Maintenance"})"), "error Maintenance"},
        {"500 HTML", response(500, "<h1>down</h1>", "text/html"), "error Connection unavailable"},
        {"401 as plain text", response(401, R"({"error":"Invalid key"})", "text/plain"),
         "error Connection unavailable"},
        {"201 is no success", response(201, R"({"token":"t"})"), "error Connection unavailable"},
        {"302", response(302, ""), "error Connection unavailable"},
        {"error not a text", response(500, R"({"error":5})"), "error Connection unavailable"},
        {"error cleaned", response(500, R"({"error":"Down\nfor\u0007 ever"})"), "error Downfor ever"},
        {"error cut", response(500, R"({"error":")" + std::string(300, 'x') + "\"}"),
         "error " + std::string(200, 'x')},
        {"timed out", NetError{NetErrorKind::timedOut, ""}, "error Timed out"},
        {"TLS", NetError{NetErrorKind::tlsFailed, ""}, "error Secure connection failed"},
        {"too large", NetError{NetErrorKind::tooLarge, ""}, "error Reply too large"},
        {"refused", NetError{NetErrorKind::connectionRefused, ""}, "error Connection refused"},
        {"closed", NetError{NetErrorKind::connectionClosed, ""}, "error Connection closed"},
        {"no host", NetError{NetErrorKind::hostNotFound, ""}, "error Coach service not found"},
        {"no network", NetError{NetErrorKind::networkUnavailable, ""}, "error Network unavailable"},
        {"cleartext", NetError{NetErrorKind::cleartextRefused, ""}, "error Request refused"},
        {"protocol", NetError{NetErrorKind::protocolError, ""}, "error Connection unavailable"},
    };
    // The name is printed on failure, as the line number would be the same for every row.
    for (const auto& c : cases)
        EXPECT_EQ(outcome(CoachRequest::result(c.reply)), c.expected) << c.name;
}

TEST(CoachRequest, WritesWholeNumbersWithoutAFractionAndRefusesWhatCannotBeWritten)
{
    // Whole values lose their fraction, so 100.0 is written as 100, while 1e300 keeps its exponent
    // form.
    EXPECT_EQ(coach_json::compact(json{{"b", 100.0}, {"a", 0.1}, {"c", -3.0}, {"d", 1e300}}),
              R"({"a":0.1,"b":100,"c":-3,"d":1e+300})");
    // Infinity has no JSON form and a lone 0xFF byte is not UTF-8; both give an empty result
    // instead of altered text.
    EXPECT_FALSE(coach_json::compact(json{{"hp", std::numeric_limits<double>::infinity()}}));
    EXPECT_FALSE(coach_json::compact(json{{"name", "\xff"}}));

    // A transport that fails the test if it is called at all, which proves the body is refused
    // before sending.
    struct Never : HttpTransport {
        RequestToken send(HttpRequest, Completion) override
        {
            ADD_FAILURE() << "nothing is sent";
            return {};
        }
    } never;
    std::optional<CoachRequest::Result> result;
    auto token =
        CoachRequest::send(never, address("https://coach.test"), "client/sync", json{{"hp", std::nan("")}},
                           "k", [&](CoachRequest::Result r) { result = r; });
    // Checked straight after the call with no event loop run, so the refusal has to arrive before
    // send returns.
    ASSERT_TRUE(result);
    EXPECT_EQ(outcome(*result), "error Telemetry not serialisable");
}

TEST(CoachRequest, PostsTheBodyWithTheCredentialToTheService)
{
    FakeCoachService service;
    service.script("client/sync", FakeCoachService::Reply{.body = R"({"adaptive":true})"});
    // The client is given the fake's own authority, without which the TLS handshake would fail.
    HttpClient client({test_support::TestCertificates::shared().authorityPem});
    const json body = {{"round", "3"}, {"player_hp", 100.0}};
    // Checks the default deadline on the built request, as waiting it out would take nine seconds.
    EXPECT_EQ(CoachRequest::build(address(service.origin()), "client/sync", "{}", "k").deadline, 9);

    std::optional<CoachRequest::Result> result;
    auto token = CoachRequest::send(client, address(service.origin()), "client/sync", body,
                                    std::string(64, 'f'), [&](CoachRequest::Result r) { result = r; });
    // The reply arrives through the event loop, so the loop has to run until the callback has
    // stored a result.
    ASSERT_TRUE(net_test::runUntil([&] { return result.has_value(); }));
    EXPECT_EQ(outcome(*result), R"(ok {"adaptive":true})");
    auto seen = service.requests();
    // Exactly one request also rules out a silent retry.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/api/vorka/client/sync");
    EXPECT_EQ(seen[0].header("Authorization"), "Bearer " + std::string(64, 'f'));
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    // Sorted keys and 100 without a fraction, so the body on the wire follows the same writing
    // rules as compact.
    EXPECT_EQ(seen[0].body, R"({"player_hp":100,"round":"3"})");

    // A service slower than the deadline; the link's is 9 s, a shorter one keeps the test short.
    service.script("client/sync", FakeCoachService::Reply{.delay = 1});
    // Without this the wait below would see the first reply and end at once.
    result.reset();
    // The reply is held back for 1 s against a deadline of 0.2 s, so the deadline has to win.
    auto slow = CoachRequest::send(
        client, address(service.origin()), "client/sync", body, "k",
        [&](CoachRequest::Result r) { result = r; }, 0.2);
    ASSERT_TRUE(net_test::runUntil([&] { return result.has_value(); }));
    EXPECT_EQ(outcome(*result), "error Timed out");
}
