/*
 * Benchmarks the coach link's cost to the main thread. TimedScheduler and TimedTransport wrap the
 * timer and the HTTP client given to a real VorkaConnection and stamp the moments a poll fires,
 * its request is handed over and its reply arrives; the tactic callback takes the closing stamp.
 * These stamps come from a per-thread CPU clock, so they can be subtracted only when one thread
 * took them both. The remaining benchmarks time single pieces on their own: a post to another
 * thread, reply parsing, the key file read and the parts of a hand-over.
 */
#include "Clanktide/Coach/AccountKeyFile.hpp"
#include "Clanktide/Coach/CoachJSON.hpp"
#include "Clanktide/Coach/MatchTelemetry.hpp"
#include "Clanktide/Coach/VorkaConnection.hpp"
#include "Platform/Net/HttpClient.hpp"
#include "Support/FakeCoachService.hpp"
#include "Support/NetLoop.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <thread>

using namespace clanktide;
using nlohmann::json;

namespace {

// CPU time used by the calling thread in microseconds, not wall time, so sleeping in an event loop
// adds nothing. For example, 2 s and 500,000 ns give 2,000,500. Subtract two readings only if the
// same thread took them.
double threadMicros()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// Timers and queued calls need the one application object Qt allows per process, so an existing
// one is reused and otherwise the first call makes it.
QCoreApplication& application()
{
    // These are static because QCoreApplication keeps referring to argc and argv for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "clanktide-coach-benchmarks";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app =
        QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    return *app;
}

HUDSnapshot snapshot()
{
    return HUDSnapshot("KILNJAW", "WEDGE", 64.5, 37.25, 88.4, 0.5, 0, "READY", false, false, {}, {}, 12, 31.6,
                       HUDMatchPhase::fight, 0, {}, {}, {}, {}, {});
}

// Takes the values by copy so that sorting leaves the caller's order alone; the sync benchmark
// still pairs its samples by index after asking for percentiles. The index is p times the count,
// rounded down and capped at the last value: 1000 values at 0.99 read index 990, and p = 1 would
// read 999 instead of 1000. No values give 0.
double percentile(std::vector<double> values, double p)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

// The scheduler of the game (a main-loop timer) that notes when its block starts.
class TimedScheduler : public CoachScheduler {
public:
    // Holds only the latest firing, so a reader must use it before the next block starts.
    double firedAt = 0;
    // Delays are cut to whole milliseconds: 0.001 s becomes 1 ms, and anything shorter becomes 0,
    // which fires on the next pass of the event loop.
    CoachTimer after(double seconds, std::function<void()> block) override
    {
        auto* timer = new QTimer;
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, [this, timer, block] {
            // The deletion waits for the event loop, so the timer and this lambda outlive the
            // block even though they are given up first.
            timer->deleteLater();
            firedAt = threadMicros();
            block();
        });
        timer->start(int(seconds * 1000));
        // The returned CoachTimer may be cancelled after the timer has fired and been deleted. The
        // guarded pointer is null by then, which turns the late cancel into a no-op.
        QPointer<QTimer> guard(timer);
        return CoachTimer([guard] {
            if (guard) {
                guard->stop();
                guard->deleteLater();
            }
        });
    }
};

// Passes requests to the real client, noting when the hand-over ends and the reply comes in.
class TimedTransport : public platform::net::HttpTransport {
public:
    explicit TimedTransport(platform::net::HttpClient& client) : client_(client) {}
    // Each holds the latest request's stamp only, so a pair belongs together only while requests
    // go out one after another.
    double sentAt = 0, repliedAt = 0;
    platform::net::RequestToken send(platform::net::HttpRequest request, Completion completion) override
    {
        // The stamp comes before the completion, so all the link does with the reply counts as
        // decision time.
        auto token = client_.send(std::move(request), [this, completion](platform::net::HttpResult r) {
            repliedAt = threadMicros();
            completion(std::move(r));
        });
        // Read once the client's send has returned, so the work done inside that call is part of
        // the hand-over.
        sentAt = threadMicros();
        return token;
    }

private:
    // Held by reference: the client must outlive this transport and every link that uses it.
    platform::net::HttpClient& client_;
};

// A link to the fake whose key is at hand, with its own snapshot of a match in play.
std::shared_ptr<VorkaConnection> makeLink(const test_support::FakeCoachService& service,
                                          std::shared_ptr<TimedTransport> transport,
                                          std::shared_ptr<TimedScheduler> scheduler, double pollInterval)
{
    // The key worker answers at once on the calling thread with a fixed 64-character key, so
    // neither a file read nor a thread switch enters the figures. An origin that does not parse
    // makes std::get throw.
    auto link = std::make_shared<VorkaConnection>(VorkaConnection::Collaborators{
        .transport = std::move(transport),
        .address =
            std::get<platform::net::ServiceAddress>(platform::net::ServiceAddress::parse(service.origin())),
        .clock = CoachClock::system(),
        .scheduler = std::move(scheduler),
        .keyWorker = [](auto done) { done(AccountKey{std::string(64, 'a')}); },
        .outlets = {},
        .pollInterval = pollInterval,
    });
    // The snapshot is copied into the callback, so every call describes the same match and the
    // request bodies stay comparable.
    link->snapshot = [hud = snapshot()] {
        return MatchTelemetry::make(hud, OverlayPhase::playing, std::nullopt);
    };
    return link;
}

} // namespace

// Main-thread CPU per sync against the fake over TLS: the timer firing to the hand-over, and the
// reply to the decision applied.
static void BM_SyncMainThreadCost(benchmark::State& state)
{
    application();
    test_support::FakeCoachService service;
    service.script("client/link", {.body = R"({"token":")" + std::string(64, 'T') + "\"}"});
    service.script("client/sync", {.body = R"({"adaptive":false,"command":{"id":"old","expires":1}})"}, true);
    platform::net::HttpClient client({test_support::TestCertificates::shared().authorityPem});
    auto transport = std::make_shared<TimedTransport>(client);
    auto scheduler = std::make_shared<TimedScheduler>();
    std::vector<double> handOver, decision;
    for (auto _ : state) {
        // A 1 ms poll interval packs many syncs into a short run; the cost of one sync is
        // measured, not the rate.
        auto link = makeLink(service, transport, scheduler, 0.001);
        int syncs = 0;
        link->tactic = [&](const std::string&, double) {
            // Read before anything else in the callback, so that storing the samples is not
            // charged to the sync.
            const double applied = threadMicros();
            // Syncs 101 to 1100 are kept, which gives 1000 samples. Both vectors grow together, so
            // an index means the same sync in each.
            if (++syncs > 100) { // the first hundred warm the connection up
                handOver.push_back(transport->sentAt - scheduler->firedAt);
                decision.push_back(applied - transport->repliedAt);
            }
        };
        link->connect();
        net_test::runUntil([&] { return syncs >= 1100; }, 120);
    }
    state.counters["handover_median_us"] = percentile(handOver, 0.5);
    state.counters["handover_p99_us"] = percentile(handOver, 0.99);
    state.counters["decision_median_us"] = percentile(decision, 0.5);
    state.counters["decision_p99_us"] = percentile(decision, 0.99);
    // Adds the two halves sync by sync before taking the median, because the median of the sums is
    // in general not the sum of the medians.
    std::vector<double> total(handOver.size());
    for (std::size_t i = 0; i < total.size(); ++i)
        total[i] = handOver[i] + decision[i];
    state.counters["total_median_us"] = percentile(total, 0.5);
}
// One iteration is enough: it holds the 1100 syncs itself, and the counters carry the result
// rather than the time per iteration.
BENCHMARK(BM_SyncMainThreadCost)->Iterations(1)->Unit(benchmark::kMillisecond);

// A bare round trip to a worker thread and back, for scale.
static void BM_WorkerThreadPost(benchmark::State& state)
{
    application();
    QThread thread;
    QObject worker;
    // Once moved, the worker's calls run on the other thread, while the receiver stays with this
    // one. Each call is therefore queued across threads instead of running directly.
    worker.moveToThread(&thread);
    thread.start();
    QObject receiver;
    std::vector<double> cost;
    for (auto _ : state) {
        bool back = false;
        const double start = threadMicros();
        // The flag is set by the inner call, which runs on this thread inside processEvents, so a
        // plain bool needs no lock.
        QMetaObject::invokeMethod(&worker,
                                  [&] { QMetaObject::invokeMethod(&receiver, [&] { back = true; }); });
        // Covers this thread's share of the posting call alone; waiting for the answer comes after
        // it and is not in the recorded cost.
        double spent = threadMicros() - start;
        while (!back)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const double returned = threadMicros();
        (void)returned;
        cost.push_back(spent);
    }
    state.counters["post_median_us"] = percentile(cost, 0.5);
    // The thread has to be stopped and joined before it goes out of scope, since destroying a
    // running QThread aborts the program.
    thread.quit();
    thread.wait();
}
BENCHMARK(BM_WorkerThreadPost)->Iterations(2000);

// A frame loop at 120 Hz with 2 ms of work, with and without the link syncing every 50 ms.
static void BM_FrameWithLinkPolling(benchmark::State& state)
{
    application();
    const bool polling = state.range(0) != 0;
    test_support::FakeCoachService service;
    service.script("client/link", {.body = R"({"token":")" + std::string(64, 'T') + "\"}"});
    service.script("client/sync", {.body = R"({"adaptive":false})"}, true);
    platform::net::HttpClient client({test_support::TestCertificates::shared().authorityPem});
    auto transport = std::make_shared<TimedTransport>(client);
    auto scheduler = std::make_shared<TimedScheduler>();
    std::vector<double> frames;
    double worstWithSync = 0;
    for (auto _ : state) {
        auto link = makeLink(service, transport, scheduler, 0.05);
        int syncs = 0;
        link->tactic = [&](const std::string&, double) { ++syncs; };
        // The link is built in both variants and connects only in the second, so the two runs
        // differ in the polling alone.
        if (polling) link->connect();
        QElapsedTimer clock;
        clock.start();
        QTimer frame;
        // A coarse timer may drift by about 5 percent of its interval, which would blur the small
        // delays looked for here.
        frame.setTimerType(Qt::PreciseTimer);
        int count = 0;
        qint64 last = clock.nsecsElapsed();
        int syncsAtLastFrame = 0;
        QObject::connect(&frame, &QTimer::timeout, [&] {
            const qint64 begin = clock.nsecsElapsed();
            // The time from one frame's start to the next, in milliseconds; a late frame shows up
            // as a longer gap.
            const double ms = (begin - last) / 1e6;
            last = begin;
            // A sync handled since the last frame delayed this one, if anything did.
            const bool overlapped = syncs != syncsAtLastFrame;
            syncsAtLastFrame = syncs;
            // The first 60 frames are dropped as a warm-up, and the run ends at 1260, leaving at
            // least 1200 samples.
            if (++count > 60) {
                frames.push_back(ms);
                if (overlapped) worstWithSync = std::max(worstWithSync, ms);
            }
            // Spins instead of sleeping, so the thread is really busy for 2 ms and link events
            // have to wait as they would behind a game frame.
            while (clock.nsecsElapsed() - begin < 2'000'000) {
            }
        });
        frame.start(8);
        net_test::runUntil([&] { return count >= 60 + 1200; }, 60);
        frame.stop();
    }
    state.counters["frame_median_ms"] = percentile(frames, 0.5);
    state.counters["frame_p99_ms"] = percentile(frames, 0.99);
    if (polling) state.counters["worst_frame_with_sync_ms"] = worstWithSync;
}
BENCHMARK(BM_FrameWithLinkPolling)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// Reply handling: a typical sync reply, and a hostile 64 KiB body.
static void BM_ReplyHandling(benchmark::State& state)
{
    std::string body;
    if (state.range(0) == 0) {
        body =
            R"({"adaptive":true,"command":{"id":"c-1842","expires":1800000003000,"player":"keel","opponent":"wedge"},)"
            R"("opponent_directive":{"expires":1800000005000,"round":"12","tactic":"flank_left"}})";
    } else {
        body = R"({"a":[)";
        // Each piece is 44 bytes and the body starts with 6, so the loop stops at 65,522 after
        // 1489 pieces. The closing 3 bytes make 65,525, just under 65,536. The final 0 follows the
        // last comma and keeps the array valid JSON.
        while (body.size() < 64 * 1024 - 40)
            body += R"("\u00e9\u00e9\u00e9\u00e9",1e308,[[[[{}]]]],)";
        body += "0]}";
    }
    // Built once outside the loop, so copying the body is not part of the timing.
    const platform::net::HttpResponse response{200, "application/json", {}, body};
    for (auto _ : state) {
        auto result = CoachRequest::result(response);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(body.size()));
}
BENCHMARK(BM_ReplyHandling)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The key file read of every link, connect and disconnect.
static void BM_KeyFileRead(benchmark::State& state)
{
    // mkdtemp replaces the six X's in place with a unique suffix, so the pattern has to be a
    // writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "clanktide-key-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return state.SkipWithError("no temporary folder");
    const std::filesystem::path home = pattern;
    // The first call meets an empty folder and is left out of the timing.
    AccountKeyFile::recover(home);
    for (auto _ : state) {
        auto key = AccountKeyFile::recover(home);
        benchmark::DoNotOptimize(key);
    }
    std::filesystem::remove_all(home);
}
BENCHMARK(BM_KeyFileRead)->Unit(benchmark::kMicrosecond);

// The hand-over's parts, for where its time goes: the body, its text, and the client's send.
static void BM_HandOverParts(benchmark::State& state)
{
    application();
    test_support::FakeCoachService service;
    platform::net::HttpClient client({test_support::TestCertificates::shared().authorityPem});
    const HUDSnapshot hud = snapshot();
    const auto address =
        std::get<platform::net::ServiceAddress>(platform::net::ServiceAddress::parse(service.origin()));
    double body = 0, text = 0, send = 0;
    for (auto _ : state) {
        const double t0 = threadMicros();
        json b = MatchTelemetry::make(hud, OverlayPhase::playing, std::nullopt);
        b["client_version"] = "1.8.0";
        b["opponent_tactic"] = "balanced";
        b["opponent_driver"] = "local";
        b["link_token"] = std::string(64, 'T');
        b["command_id"] = "";
        b["command_status"] = "";
        const double t1 = threadMicros();
        auto compact = coach_json::compact(b);
        const double t2 = threadMicros();
        // The span includes building the request from the text, as the arguments are evaluated
        // between the two stamps.
        auto token = client.send(
            CoachRequest::build(address, "client/sync", std::move(*compact), std::string(64, 'a')),
            [](platform::net::HttpResult) {});
        const double t3 = threadMicros();
        body += t1 - t0, text += t2 - t1, send += t3 - t2;
        // Cancelling and draining events happen after the last stamp, so one round's leftovers are
        // cleared without being counted or piling up for the next.
        token.cancel();
        QCoreApplication::processEvents();
    }
    // The sums become means per iteration, unlike the medians of the other counters.
    const double n = double(state.iterations());
    state.counters["body_us"] = body / n;
    state.counters["text_us"] = text / n;
    state.counters["send_us"] = send / n;
}
BENCHMARK(BM_HandOverParts)->Iterations(2000);
