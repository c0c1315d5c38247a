/*
 * Checks what leaves the game for the coach: the text prompt, the link that carries it to the app,
 * the control room address and the telemetry object. Recorder supplies outlets that log each call
 * as one line and return scripted answers, so a test compares plain strings in call order and
 * nothing is really opened or copied. The prompt tests settle the text first, and the hand-off
 * tests then expect that same text in the link or on the clipboard.
 */
#include "Clanktide/Coach/CoachHandOff.hpp"
#include "Clanktide/Coach/MatchTelemetry.hpp"

#include <gtest/gtest.h>

using namespace clanktide;
using nlohmann::json;

namespace {

const std::string prefix =
    "Coach me in Clanktide. Explain my weapon, special and useful tactics. Match telemetry: ";

// The outlets capture this recorder by pointer, so it must stay in place while they are in use.
// The two flags are read at call time and decide whether an app handles the scheme and whether
// opening succeeds.
struct Recorder {
    bool handler = true;
    bool opens = true;
    std::vector<std::string> calls;
    CoachOutlets outlets()
    {
        CoachOutlets o;
        o.hasHandler = [this](const std::string& scheme) {
            calls.push_back("handler? " + scheme);
            return handler;
        };
        o.openUrl = [this](const std::string& url) {
            calls.push_back("open " + url);
            return opens;
        };
        o.copyText = [this](const std::string& text) { calls.push_back("copy " + text); };
        o.alert = [this](const std::string& m, const std::string& i) {
            calls.push_back("alert " + m + " / " + i);
        };
        o.reportError = [this](const std::string& line) { calls.push_back("report " + line); };
        return o;
    }
};

// Turns each percent sign and its two hex digits into one byte and copies the rest, so a%26b
// becomes a&b. The loop's own step plus the extra two skip all three characters.
std::string percentDecoded(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '%' && i + 2 < text.size() + 1) {
            out.push_back(char(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    return out;
}

} // namespace

TEST(CoachPrompt, IsTheRequestAndTheSortedTelemetryCutAt950Characters)
{
    EXPECT_EQ(prefix.size(), 87u);
    // Given out of order on purpose: the expected text has its keys sorted and writes 90.0 as 90.
    const json telemetry = {{"round", "3"}, {"player_hp", 72.5}, {"seconds", 90.0}, {"phase", "fight"}};
    EXPECT_EQ(CoachHandOff::coachPrompt(telemetry),
              prefix + R"({"phase":"fight","player_hp":72.5,"round":"3","seconds":90})");

    // Cut by characters, never inside one: "é" is two bytes.
    const json long_ = {{"result", std::string(2000, 'e')}, {"player", std::string(500, '\xC3')}};
    const json accented = {{"result", [] {
                                std::string s;
                                for (int i = 0; i < 1000; ++i)
                                    s += "\xC3\xA9";
                                return s;
                            }()}};
    const std::string prompt = CoachHandOff::coachPrompt(accented);
    // The prefix takes 87 characters and the opening of the object 11, which leaves 852 of the
    // 1000 accented letters. At two bytes each that makes 98 + 1704 = 1802 bytes.
    EXPECT_EQ(prompt.size(), 87u + 11u + 2 * (950u - 87u - 11u))
        << "950 scalars: the prefix, {\"result\":\" and 852 é";
    EXPECT_TRUE(prompt.ends_with("\xC3\xA9"));
    EXPECT_EQ(CoachHandOff::coachPrompt(long_), prefix) << "telemetry that is not UTF-8 is left out";
    // JSON has no way to write NaN, so again the prefix stands alone.
    EXPECT_EQ(CoachHandOff::coachPrompt(json{{"hp", std::nan("")}}), prefix);
}

TEST(CoachHandOff, HandsThePromptToTheCoachAppOrToTheClipboard)
{
    // The note holds characters that would end or split a query value if they were left unescaped.
    const json telemetry = {{"player", "KEEL"}, {"note", "a&b=c#d+e f"}};
    const std::string prompt = CoachHandOff::coachPrompt(telemetry);

    Recorder app;
    CoachHandOff::ask(app.outlets(), telemetry);
    ASSERT_EQ(app.calls.size(), 2u);
    EXPECT_EQ(app.calls[0], "handler? vorkabot");
    // Drops the recorder's "open " to leave the bare link.
    const std::string opened = app.calls[1].substr(5);
    const std::string start = "vorkabot://app/v1/prompt?text=";
    ASSERT_TRUE(opened.starts_with(start));
    // The search starts after the fixed part, which has an equals sign of its own.
    EXPECT_EQ(opened.find_first_of("&=#+ ", start.size()), std::string::npos);
    EXPECT_EQ(percentDecoded(opened.substr(start.size())), prompt);

    // Two ways to fail, no app for the scheme and an app that does not open, must end alike. Only
    // the last two calls are compared because the calls before them differ.
    for (auto [handler, opens] : {std::pair{false, true}, std::pair{true, false}}) {
        Recorder none;
        none.handler = handler;
        none.opens = opens;
        CoachHandOff::ask(none.outlets(), telemetry);
        EXPECT_EQ(none.calls.end()[-2], "copy " + prompt);
        EXPECT_EQ(none.calls.back(),
                  "alert Install Vorka Bot to open your coach / Your match summary has been "
                  "copied so you can paste it into Vorka.");
    }
}

TEST(CoachHandOff, OpensTheRoomAndShowsErrorsWithoutTheToken)
{
    auto address =
        std::get<platform::net::ServiceAddress>(platform::net::ServiceAddress::parse("https://coach.test/"));
    Recorder browser;
    CoachHandOff::openRoom(browser.outlets(), address, "TOKEN");
    // The token sits in the fragment, which browsers keep out of the request they send. The
    // address ends in a slash, yet the path gets just one.
    EXPECT_EQ(browser.calls, (std::vector<std::string>{"open https://coach.test/vorka#token=TOKEN"}));

    Recorder none;
    none.opens = false;
    CoachHandOff::openRoom(none.outlets(), address, "TOKEN");
    // The whole line is compared, so neither the token nor the address can slip into the report.
    EXPECT_EQ(none.calls.back(), "report Clanktide coach: no browser opened the control room");

    Recorder alert;
    // Only the error's text reaches the alert; its number does not.
    CoachHandOff::showError(alert.outlets(), CoachError{1, "Timed out"});
    EXPECT_EQ(alert.calls, (std::vector<std::string>{"alert Vorka connection unavailable / Timed out"}));
}

TEST(MatchTelemetry, DescribesTheMatchForTheService)
{
    HUDSnapshot snapshot("KILNJAW", "WEDGE", 64.0, 0.0, 41.5, 0, 0, "", false, false, {}, {}, 7, 0,
                         HUDMatchPhase::fight, 0, {}, {}, {}, {}, {});
    const struct {
        OverlayPhase phase;
        bool over;
        const char* expected;
    } phases[] = {
        {OverlayPhase::launcher, false, "launcher"},        {OverlayPhase::playing, false, "fight"},
        {OverlayPhase::playing, true, "paused_or_result"},  {OverlayPhase::paused, false, "paused_or_result"},
        {OverlayPhase::results, false, "paused_or_result"}, {OverlayPhase::garage, false, "paused_or_result"},
    };
    for (const auto& p : phases) {
        snapshot.matchOver = p.over;
        EXPECT_EQ(MatchTelemetry::make(snapshot, p.phase, {})["phase"], p.expected);
    }
    // Whole and fractional numbers compare by value here, so 64 matches 64.0. The round is a
    // string, though, and the number 7 would not match.
    EXPECT_EQ(MatchTelemetry::make(snapshot, OverlayPhase::results, std::string("KILNJAW WINS")),
              (json{{"player", "KILNJAW"},
                    {"opponent", "WEDGE"},
                    {"player_hp", 64},
                    {"opponent_hp", 0},
                    {"seconds", 41.5},
                    {"phase", "paused_or_result"},
                    {"result", "KILNJAW WINS"},
                    {"round", "7"}}));
}
