/*
 * Drives a VorkaConnection through linking, syncing, directives, strategy requests and
 * disconnecting, without a network or real time. A fake transport keeps requests open until a test
 * answers them, and a virtual scheduler moves the clock when a test calls advance. Effects on the
 * outside, such as opening a page, raising an alert, starting a match or setting the rival's
 * tactic, land as lines of text in one shared log, so tests can compare both content and order.
 * Tests of a running link begin from linkUp, then answer the pending sync and advance three
 * seconds to get the next one.
 */
#include "Clanktide/Coach/CoachFakes.hpp"

#include <gtest/gtest.h>

#include <sstream>

using namespace clanktide;
using coach_test::FakeTransport;
using coach_test::VirtualScheduler;
using nlohmann::json;

namespace {

const std::string accountKey(64, 'a');
// 62 letters and two padding signs make 64 characters, the length a usable token must have.
const std::string linkToken = std::string(62, 'T') + "==";
constexpr double epochMs = 1.8e12; // the wall clock at virtual time 0

// Each test gets its own connection, wired in SetUp to the fakes below. Tests steer it by changing
// telemetry, key, modal and startAnswer, which the callbacks read when they are called, so a
// change takes effect without building the connection again.
class VorkaLink : public testing::Test {
protected:
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    std::shared_ptr<VirtualScheduler> scheduler = std::make_shared<VirtualScheduler>();
    std::vector<std::string> calls;
    json telemetry = {{"player", "KILNJAW"}, {"opponent", "WEDGE"}, {"player_hp", 100}, {"opponent_hp", 80},
                      {"seconds", 90},       {"phase", "fight"},    {"result", ""},     {"round", "8"}};
    bool startAnswer = true;
    bool modal = false;
    // Holds either a key or a CoachError. The key worker copies it when asked, so a change counts
    // from the next request for a key on.
    VorkaConnection::KeyResult key = AccountKey{accountKey};
    std::shared_ptr<VorkaConnection> link;
    std::vector<CoachTimer> keyTimers;

    void SetUp() override
    {
        CoachOutlets outlets;
        outlets.openUrl = [this](const std::string& url) {
            calls.push_back("open " + url);
            return true;
        };
        outlets.hasHandler = [](const std::string&) { return true; };
        outlets.copyText = [this](const std::string& text) { calls.push_back("copy " + text); };
        outlets.alert = [this](const std::string& m, const std::string& i) {
            calls.push_back("alert " + m + " / " + i);
        };
        outlets.isModal = [this] { return modal; };
        outlets.reportError = [this](const std::string& line) { calls.push_back("report " + line); };
        auto address = std::get<platform::net::ServiceAddress>(
            platform::net::ServiceAddress::parse("https://coach.test"));
        // The clock pair gives wall time in milliseconds and running time in seconds, both from
        // the same virtual now: at now 3 the wall reads epochMs + 3000.
        link = std::make_shared<VorkaConnection>(VorkaConnection::Collaborators{
            .transport = transport,
            .address = address,
            .clock = {[this] { return epochMs + scheduler->now * 1000; }, [this] { return scheduler->now; }},
            .scheduler = scheduler,
            .keyWorker =
                [this](std::function<void(VorkaConnection::KeyResult)> done) {
                    // The answer comes in a later scheduler turn, not inside the call, which is
                    // why tests advance after connect before they look for a request.
                    keyTimers.push_back(scheduler->after(0, [done, k = key] { done(k); }));
                },
            .outlets = outlets,
        });
        link->snapshot = [this] { return telemetry; };
        link->start = [this](const std::string& p, const std::string& o) {
            calls.push_back("start " + p + " " + o);
            return startAnswer;
        };
        link->tactic = [this](const std::string& t, double s) {
            calls.push_back("tactic " + t + " " + fmt(s));
        };
        link->driver = [this](const std::string& d) { calls.push_back("driver " + d); };
    }

    // Default stream output has six significant digits and drops trailing zeros, so 15.0 is logged
    // as 15 and 2.5 as 2.5.
    static std::string fmt(double v)
    {
        std::ostringstream out;
        out << v;
        return out.str();
    }

    // Linked, with the first sync sent and nothing else recorded.
    void linkUp()
    {
        // The first advance delivers the key and lets the link request go out; the second, after
        // the token has come, runs the turn that sends the first sync. That sync stays unanswered,
        // ready for the test to answer.
        link->connect();
        scheduler->advance();
        ASSERT_TRUE(transport->answer("client/link", json{{"token", linkToken}}));
        scheduler->advance();
        ASSERT_EQ(transport->count("client/sync"), 1u);
        calls.clear();
    }

    json lastSync() const { return transport->sent("client/sync").back()->body(); }
    // Wall time in milliseconds, counted in seconds from the current virtual now: in(5) at now 3
    // is epochMs + 8000. A negative argument gives a moment already past.
    double in(double seconds) const { return epochMs + (scheduler->now + seconds) * 1000; }
};

} // namespace

// A connect while linking adds no second request, and a connect while linked opens the page again
// without asking for a new token.
TEST_F(VorkaLink, LinksOnceOpensTheRoomAndThenOnlyOpensItAgain)
{
    link->connect();
    link->connect(); // a double press while linking
    scheduler->advance();
    ASSERT_EQ(transport->count("client/link"), 1u);
    auto request = transport->sent("client/link")[0];
    EXPECT_EQ(request->credential(), "Bearer " + accountKey);
    EXPECT_EQ(request->body(), json::object());
    EXPECT_EQ(request->request.deadline, 9);
    transport->answer("client/link", json{{"token", linkToken}});
    EXPECT_EQ(calls, (std::vector<std::string>{"open https://coach.test/vorka#token=" + linkToken}));
    EXPECT_TRUE(link->isLinked());
    EXPECT_EQ(transport->count("client/sync"), 0u) << "the first sync waits for a later turn";
    scheduler->advance();
    EXPECT_EQ(transport->count("client/sync"), 1u);

    calls.clear();
    link->connect(); // the third press
    scheduler->advance(10);
    EXPECT_EQ(transport->count("client/link"), 1u);
    EXPECT_EQ(calls.front(), "open https://coach.test/vorka#token=" + linkToken);
}

// A usable token is a text of exactly 64 characters with no '=' in the middle. The third and
// fourth replies have the right length (63 + 1 and 30 + 1 + 33), so length alone can't turn them
// down.
TEST_F(VorkaLink, DropsLinkRepliesWithoutAUsableTokenSilently)
{
    const json replies[] = {
        json{{"token", std::string(63, 'a')}},
        json{{"token", std::string(65, 'a')}},
        json{{"token", std::string(63, 'a') + "\n"}},
        json{{"token", std::string(30, 'a') + "=" + std::string(33, 'a')}},
        json{{"token", 64}},
        json::object(),
    };
    for (const auto& reply : replies) {
        // Each pass relies on the reply before it having put the connection back to idle; had it
        // stayed connecting, no request would wait and answer would return false.
        link->connect();
        scheduler->advance();
        ASSERT_TRUE(transport->answer("client/link", reply)) << reply;
        EXPECT_FALSE(link->isLinked()) << reply;
        EXPECT_FALSE(link->isConnecting()) << reply;
    }
    link->connect();
    scheduler->advance();
    transport->answer("client/link", 200, "[]");
    scheduler->advance(10);
    EXPECT_FALSE(link->isLinked());
    EXPECT_EQ(transport->count("client/sync"), 0u);
    EXPECT_TRUE(calls.empty());
}

TEST_F(VorkaLink, ShowsLinkFailuresInTheAlert)
{
    // The key fails before any request exists, so the alert carries the key worker's own message.
    key = CoachError{1, "Membership file needs recovery"};
    link->connect();
    scheduler->advance();
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "alert Vorka connection unavailable / Membership file needs recovery"}));
    EXPECT_EQ(transport->count("client/link"), 0u);

    calls.clear();
    key = AccountKey{accountKey};
    link->connect();
    scheduler->advance();
    transport->answer("client/link", 401, R"({"error":"Invalid key"})");
    EXPECT_EQ(calls, (std::vector<std::string>{"alert Vorka connection unavailable / Invalid key"}));
    EXPECT_FALSE(link->isConnecting());
}

// The three seconds count from the reply, not from the send. A failed exchange also sets the rival
// to balanced and local.
TEST_F(VorkaLink, SyncsTheTelemetryWithTheLinkFieldsEveryThreeSecondsAfterEachReply)
{
    linkUp();
    auto first = transport->sent("client/sync")[0];
    EXPECT_EQ(first->credential(), "Bearer " + accountKey);
    json expected = telemetry;
    expected.update({{"client_version", "1.8.0"},
                     {"opponent_tactic", "balanced"},
                     {"opponent_driver", "local"},
                     {"link_token", linkToken},
                     {"command_id", ""},
                     {"command_status", ""}});
    EXPECT_EQ(first->body(), expected);

    scheduler->advance(10);
    EXPECT_EQ(transport->count("client/sync"), 1u) << "exchanges never overlap";
    transport->answer("client/sync", platform::net::NetError{platform::net::NetErrorKind::timedOut, ""});
    EXPECT_EQ(calls, (std::vector<std::string>{"tactic balanced 15", "driver local"}))
        << "tactic before driver";
    // 2.9 s after the reply nothing is due yet; 0.2 s more makes 3.1 s and the next sync is out.
    scheduler->advance(2.9);
    EXPECT_EQ(transport->count("client/sync"), 1u);
    scheduler->advance(0.2);
    EXPECT_EQ(transport->count("client/sync"), 2u) << "a failed exchange never ends the link";
}

// A command starts a match only if its id is new, its expiry lies ahead and its player is a text.
// The commands turned down here leave the last reported id and status as they were.
TEST_F(VorkaLink, TakesUpEachStartCommandOnceAndReportsItsStatus)
{
    linkUp();
    // Replies are made when they are sent, so "expires" is relative to that moment.
    using Reply = std::function<json()>;
    auto command = [&](const std::string& id, double expiresIn, json player = "kilnjaw") -> Reply {
        // Copies the arguments, which are gone by the time the loop below calls the reply.
        return [=, this] {
            return json{
                {"command",
                 {{"id", id}, {"expires", in(expiresIn)}, {"player", player}, {"opponent", "wedge"}}}};
        };
    };
    struct Step {
        Reply reply;
        bool rejected;
        std::vector<std::string> startCalls;
        std::string id, status;
    } steps[] = {
        {command("c1", 5), true, {"start kilnjaw wedge"}, "c1", "Rejected: return to launcher"},
        {command("c1", 5), false, {}, "c1", "Rejected: return to launcher"},    // the same id again
        {command("c2", -1), false, {}, "c1", "Rejected: return to launcher"},   // expired
        {command("c3", 5, 7), false, {}, "c1", "Rejected: return to launcher"}, // player not a text
        {[] {
             return json{{"command", "c4"}};
         },
         false,
         {},
         "c1",
         "Rejected: return to launcher"},
        {command("c5", 5), false, {"start kilnjaw wedge"}, "c5", "Accepted by desktop"},
    };
    for (const auto& step : steps) {
        // For steps that start nothing this is true, yet the reported status stays Rejected: it
        // belongs to c1 and isn't worked out again.
        startAnswer = !step.rejected;
        calls.clear();
        const json reply = step.reply();
        ASSERT_TRUE(transport->answer("client/sync", reply));
        std::vector<std::string> starts;
        // A reply also sets a tactic and a driver, so only the start lines are compared.
        for (auto& c : calls)
            if (c.starts_with("start")) starts.push_back(c);
        EXPECT_EQ(starts, step.startCalls) << reply;
        scheduler->advance(3);
        EXPECT_EQ(lastSync()["command_id"], step.id) << reply;
        EXPECT_EQ(lastSync()["command_status"], step.status) << reply;
    }
}

// A directive applies when its expiry is a number that lies ahead, it names the current round, its
// tactic is a text and the phase is fight. It then lasts for the time left, capped at 15 s: 40 s
// ahead gives 15 and 2.5 s ahead gives 2.5. Otherwise the rival falls back to balanced and local.
TEST_F(VorkaLink, AppliesDirectivesOfThisRoundDuringTheFightOnly)
{
    linkUp();
    using Reply = std::function<json()>;
    auto directive = [&](double expiresIn, const std::string& round, json tactic = "flank_left") -> Reply {
        return [=, this] {
            return json{
                {"opponent_directive", {{"expires", in(expiresIn)}, {"round", round}, {"tactic", tactic}}}};
        };
    };
    const struct {
        const char* name;
        Reply reply;
        const char* phase;
        std::vector<std::string> expected;
    } cases[] = {
        {"40 s ahead", directive(40, "8"), "fight", {"tactic flank_left 15", "driver vorka_bot"}},
        {"2.5 s ahead", directive(2.5, "8"), "fight", {"tactic flank_left 2.5", "driver vorka_bot"}},
        {"another round", directive(40, "7"), "fight", {"tactic balanced 15", "driver local"}},
        {"expired", directive(-0.001, "8"), "fight", {"tactic balanced 15", "driver local"}},
        {"tactic not a text", directive(40, "8", 3), "fight", {"tactic balanced 15", "driver local"}},
        {"outside the fight", directive(40, "8"), "paused_or_result", {"tactic balanced 15", "driver local"}},
        {"expires as text",
         [] {
             return json{{"opponent_directive", {{"expires", "9e99"}, {"round", "8"}, {"tactic", "x"}}}};
         },
         "fight",
         {"tactic balanced 15", "driver local"}},
    };
    for (const auto& c : cases) {
        // Set before the advance, as the next sync takes its snapshot during it. On the first pass
        // the sync from linkUp is still pending, so the advance sends no new one.
        telemetry["phase"] = c.phase;
        scheduler->advance(3);
        calls.clear();
        ASSERT_TRUE(transport->answer("client/sync", c.reply())) << c.name;
        EXPECT_EQ(calls, c.expected) << c.name;
    }
    EXPECT_EQ(link->appliedDriver(), "local");
    scheduler->advance(3);
    EXPECT_EQ(lastSync()["opponent_tactic"], "balanced");
}

// A strategy is asked for on an adaptive sync reply, and only if none is running and more than 12
// s have gone by since the last request was sent. The requests here go out at 0 and 15 s.
TEST_F(VorkaLink, AsksForAStrategyAtMostOncePerTwelveSecondsAndNeverTwoAtOnce)
{
    linkUp();
    const json adaptive = {{"adaptive", true}};
    transport->answer("client/sync", adaptive);
    ASSERT_EQ(transport->count("connector/strategy"), 1u);
    auto strategy = transport->sent("connector/strategy")[0];
    EXPECT_EQ(strategy->credential(), "Bearer " + linkToken) << "strategy is asked with the link token";
    EXPECT_EQ(strategy->body(), transport->sent("client/sync")[0]->body());

    scheduler->advance(3);
    transport->answer("client/sync", adaptive);
    EXPECT_EQ(transport->count("connector/strategy"), 1u) << "one is running";
    transport->answer("connector/strategy", json{{"tactic", "pressure"}});
    EXPECT_EQ(calls, (std::vector<std::string>{"tactic pressure 15", "driver vorka_api"}));

    // Syncs at 6 and 9 s are within 12 s of the request at 0; the one at exactly 12 s is too.
    for (int i = 0; i < 3; ++i) {
        scheduler->advance(3);
        transport->answer("client/sync", adaptive);
    }
    EXPECT_EQ(scheduler->now, 12);
    EXPECT_EQ(transport->count("connector/strategy"), 1u) << "strictly more than 12 s";
    EXPECT_EQ(link->appliedTactic(), "pressure") << "the last tactic stays in force";
    scheduler->advance(3);
    transport->answer("client/sync", adaptive);
    EXPECT_EQ(transport->count("connector/strategy"), 2u);

    calls.clear();
    // An answered strategy with an unusable tactic gives balanced but keeps the driver vorka_api,
    // unlike a failed one, which gives local.
    transport->answer("connector/strategy", json{{"tactic", 5}});
    EXPECT_EQ(calls, (std::vector<std::string>{"tactic balanced 15", "driver vorka_api"}));
}

// Only the JSON value true counts as adaptive; the number 1 and the text "true" don't.
TEST_F(VorkaLink, FallsBackToBalancedWhenAdaptiveIsNotTrueOrTheStrategyFails)
{
    linkUp();
    for (const json& reply :
         {json{{"adaptive", 1}}, json{{"adaptive", "true"}}, json{{"adaptive", false}}, json::object()}) {
        calls.clear();
        transport->answer("client/sync", reply);
        EXPECT_EQ(calls, (std::vector<std::string>{"tactic balanced 15", "driver local"})) << reply;
        EXPECT_EQ(transport->count("connector/strategy"), 0u) << reply;
        scheduler->advance(3);
    }
    transport->answer("client/sync", json{{"adaptive", true}});
    calls.clear();
    transport->answer("connector/strategy", 500, "{}");
    EXPECT_EQ(calls, (std::vector<std::string>{"tactic balanced 15", "driver local"}));
}

// The round change is noticed when the next sync is due. The rival is reset before that sync goes
// out, the open strategy is cancelled and the 12 s wait is dropped: the two requests are only 3 s
// apart.
TEST_F(VorkaLink, ANewRoundResetsTheRivalBeforeItsSyncAndDropsAStaleStrategy)
{
    linkUp();
    transport->answer("client/sync", json{{"adaptive", true}});
    ASSERT_EQ(transport->count("connector/strategy"), 1u);
    auto stale = transport->pending("connector/strategy");

    telemetry["round"] = "9";
    scheduler->advance(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"tactic balanced 15", "driver local"})) << "before the send";
    EXPECT_TRUE(stale->cancelled) << "the old round's strategy never applies";
    EXPECT_EQ(lastSync()["opponent_tactic"], "balanced");
    transport->answer("client/sync", json{{"adaptive", true}});
    EXPECT_EQ(transport->count("connector/strategy"), 2u) << "a new round allows a request at once";
}

// The cancelling and the reset happen inside disconnect, before any advance, and the loop's next
// sync doesn't come.
TEST_F(VorkaLink, DisconnectEndsTheLoopAndTellsTheServiceWhatWasLinked)
{
    linkUp();
    transport->answer("client/sync", json{{"adaptive", true}});
    auto strategy = transport->pending("connector/strategy");
    link->disconnect(); // while the loop sleeps and a strategy runs
    EXPECT_TRUE(strategy->cancelled);
    EXPECT_EQ(calls, (std::vector<std::string>{"tactic balanced 15", "driver local"}));
    scheduler->advance(30);
    EXPECT_EQ(transport->count("client/sync"), 1u);
    ASSERT_EQ(transport->count("client/disconnect"), 1u);
    auto disconnect = transport->sent("client/disconnect")[0];
    EXPECT_EQ(disconnect->request.body, R"({"link_token":")" + linkToken + "\"}");
    EXPECT_EQ(disconnect->credential(), "Bearer " + accountKey);
    EXPECT_FALSE(disconnect->cancelled) << "kept until its reply";
    transport->answer("client/disconnect", 500, "{}");
    EXPECT_FALSE(link->isLinked());

    // Without a link the request still goes, with an empty token.
    link->disconnect();
    scheduler->advance();
    EXPECT_EQ(transport->sent("client/disconnect")[1]->request.body, R"({"link_token":""})");
}

// Covers two races: the reply to a sync and the reply to a link request, each arriving after the
// disconnect.
TEST_F(VorkaLink, IgnoresASyncOrLinkReplyThatArrivesAfterADisconnect)
{
    linkUp();
    auto sync = transport->pending("client/sync");
    link->disconnect();
    EXPECT_TRUE(sync->cancelled);
    EXPECT_FALSE(transport->answer("client/sync", json{{"command", {{"id", "x"}}}}));

    link->connect();
    scheduler->advance();
    link->disconnect();
    scheduler->advance();
    // The result isn't checked; what counts is that the token has no effect, whether or not the
    // request was still open.
    transport->answer("client/link", json{{"token", linkToken}});
    scheduler->advance(10);
    EXPECT_FALSE(link->isLinked());
    EXPECT_EQ(transport->count("client/sync"), 1u);
}

// While an alert is up, a reply that has arrived is held, not dropped, and the loop stands still.
// Once the alert goes, the reply is applied and the three seconds to the next sync begin.
TEST_F(VorkaLink, HoldsWhileAnAlertIsUp)
{
    linkUp();
    modal = true;
    // The command expires 60 s ahead so that it is still valid after the 10 s hold.
    transport->answer(
        "client/sync",
        json{{"command", {{"id", "c"}, {"expires", in(60)}, {"player", "kilnjaw"}, {"opponent", "wedge"}}}});
    scheduler->advance(10);
    EXPECT_TRUE(calls.empty()) << "no match starts under an alert";
    EXPECT_EQ(transport->count("client/sync"), 1u);
    modal = false;
    scheduler->advance(0.1);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "start kilnjaw wedge");
    scheduler->advance(3);
    EXPECT_EQ(transport->count("client/sync"), 2u);
}

// The connection must have no other owner by then: a task that held a shared pointer to it would
// keep it, and its strategy request, alive past the reset.
TEST_F(VorkaLink, EndsEveryTaskWhenTheLinkGoes)
{
    linkUp();
    transport->answer("client/sync", json{{"adaptive", true}});
    auto strategy = transport->pending("connector/strategy");
    link.reset();
    EXPECT_TRUE(strategy->cancelled);
    scheduler->advance(30);
    EXPECT_EQ(transport->count("client/sync"), 1u);
}
