#include "BusyFight.hpp"

#include <gtest/gtest.h>

namespace clanktide {
namespace {

using testing::Digest;

// Per-slice digests of a whole seeded bout, rematched without countdown after a knock-out.
std::vector<std::uint64_t> wholeBout(BotKind player, BotKind rival, std::uint64_t seed)
{
    std::vector<std::uint64_t> digests;
    Digest digest;
    HeadlessMatch run(testing::seededFight(player, rival, seed));
    run.scene().setFixedSeed(seed);
    run.scene().resetSim(false);
    ChasePilot pilot(seed);
    run.frame(0);
    for (int i = 0; i < 120 * 120; ++i) {
        if (run.match().state.match.matchOver) run.scene().resetSim(false);
        pilot.fly(run);
        run.frame(1.0 / 120);
        digest.add(run.match());
        const Match& m = run.match();
        digest.add(m.state.match.aiStuckTime);
        digest.add(m.state.match.aiRecoverUntil);
        digest.add(std::uint64_t(m.state.combat.blockingDebris.bodies.size()));
        digest.add(std::uint64_t(m.state.combat.hudMechanicsEvents.size()));
        for (const auto& flame : m.state.combat.flames)
            digest.add(std::uint64_t(flame.has_value()));
        digests.push_back(digest.value);
    }
    return digests;
}

// Nothing in a fight reads a clock or an unseeded source: one seed replays slice for slice, a flame
// pairing included.
TEST(Replay, OneSeedReplaysAWholeBoutSliceForSlice)
{
    for (auto [player, rival] : {std::pair<BotKind, BotKind>{BotKind::kilnjaw, BotKind::slagbar},
                                 std::pair<BotKind, BotKind>{BotKind::compass, BotKind::rivet}}) {
        const auto first = wholeBout(player, rival, 12345);
        EXPECT_EQ(wholeBout(player, rival, 12345), first) << player.rawValue() << " vs " << rival.rawValue();
    }
}

} // namespace
} // namespace clanktide
