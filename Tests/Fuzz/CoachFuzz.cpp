/*
 * Runs input bytes through a coach connection wired to a fake transport and a virtual scheduler,
 * and through the account key reader both in memory and on disk. The reply check needs its order:
 * a well-formed link and first sync come first, then the same body is parsed directly, answered to
 * the sync and answered to the strategy request. What the connection makes of it lands in the
 * recording callbacks, which are judged before time moves on.
 */
#include "FuzzCheck.hpp"

#include "Clanktide/Coach/AccountKeyFile.hpp"
#include "Clanktide/Coach/CoachFakes.hpp"

#include <fstream>
#include <sstream>

// Any bytes as a coach service reply, and as the account key file: each ends in a typed outcome,
// the rival's tactic stays within its bounds, and a key file's bytes are never changed.

namespace fuzz {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

} // namespace

void checkCoachReply(std::span<const std::uint8_t> bytes)
{
    ByteReader reader(bytes);
    // The first byte picks the status: 0 to 199 give 200, 200 to 255 give 500. Empty input reads
    // as zeros, so it becomes a 200 JSON reply with an empty body.
    const int status = reader.byte() < 200 ? 200 : 500;
    const bool jsonType = reader.byte() < 230;
    const std::string body(reader.rest().begin(), reader.rest().end());

    auto transport = std::make_shared<coach_test::FakeTransport>();
    auto scheduler = std::make_shared<coach_test::VirtualScheduler>();
    std::vector<std::pair<std::string, double>> tactics;
    std::vector<std::string> drivers;
    clanktide::CoachOutlets outlets;
    // The key worker calls back at once and the second clock reads the scheduler, so nothing here
    // waits on a thread or on real time.
    auto link = std::make_shared<clanktide::VorkaConnection>(clanktide::VorkaConnection::Collaborators{
        .transport = transport,
        .address = std::get<platform::net::ServiceAddress>(
            platform::net::ServiceAddress::parse("https://coach.test")),
        .clock = {[] { return 1.8e12; }, [&] { return scheduler->now; }},
        .scheduler = scheduler,
        .keyWorker = [](std::function<void(clanktide::VorkaConnection::KeyResult)>
                            done) { done(clanktide::AccountKey{std::string(64, 'a')}); },
        .outlets = outlets,
    });
    link->snapshot = [] { return json{{"phase", "fight"}, {"round", "1"}}; };
    link->start = [](const std::string&, const std::string&) { return true; };
    link->tactic = [&](const std::string& t, double s) { tactics.emplace_back(t, s); };
    link->driver = [&](const std::string& d) { drivers.push_back(d); };
    link->connect();
    transport->answer("client/link", json{{"token", std::string(64, 'T')}});
    scheduler->advance();
    expect(transport->count("client/sync") == 1, "a linked link syncs");

    const auto result = clanktide::CoachRequest::result(
        platform::net::HttpResponse{status, jsonType ? "application/json" : "text/plain", {}, body});
    if (auto* error = std::get_if<clanktide::CoachError>(&result))
        expect(!error->domain.empty() && error->domain.size() <= 200, "an error has a short text");
    transport->answer("client/sync", platform::net::HttpResponse{
                                         status, jsonType ? "application/json" : "text/plain", {}, body});
    // Sent as 200 and JSON whatever the first two bytes chose: with a first byte of 220 the sync
    // gets a 500, yet the body still arrives here as a success.
    transport->answer("connector/strategy", platform::net::HttpResponse{200, "application/json", {}, body});
    // A not-a-number duration fails both comparisons, so it is caught as well.
    for (const auto& [tactic, seconds] : tactics)
        expect(seconds >= 0 && seconds <= 15, "a tactic lasts 0 to 15 s");
    for (const auto& driver : drivers)
        expect(driver == "local" || driver == "vorka_bot" || driver == "vorka_api", "a known driver");
    scheduler->advance(3);
    // Exactly one sync more than the first, whether the fuzzed reply was a success or an error.
    expect(transport->count("client/sync") == 2, "polling goes on");
}

void checkKeyFile(std::span<const std::uint8_t> bytes)
{
    static const fs::path home = scratchFolder("keyfile");
    const std::string text(bytes.begin(), bytes.end());
    if (auto key = clanktide::AccountKeyFile::readKey(text)) {
        expect(key->size() == 64 && key->find_first_not_of("0123456789abcdef") == std::string::npos,
               "64 hex digits");
        // The key must stand in the text as returned, so a reader that lowercased its digits would
        // fail.
        expect(text.find("key=\"" + *key + "\"") != std::string::npos, "the key is in the file");
    }
    const fs::path path = clanktide::AccountKeyFile::location(home);
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the file is read.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    clanktide::AccountKeyFile::Options options;
    options.report = [](const std::string&) {};
    auto recovered = clanktide::AccountKeyFile::recover(home, options);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream after;
    after << in.rdbuf();
    expect(after.str() == text, "the file's bytes are unchanged");
    expect(std::holds_alternative<clanktide::AccountKey>(recovered) ==
               clanktide::AccountKeyFile::readKey(text).has_value(),
           "a key exactly when a key line is there");
}

} // namespace fuzz
