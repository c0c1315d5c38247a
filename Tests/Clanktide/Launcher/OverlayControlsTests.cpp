/*
 * Checks the panel's widgets without putting it in a window. State goes in through show,
 * layoutSubtreeIfNeeded then places the subviews, and the tests read frames and titles after that.
 * Actions come out through callbacks, and the panel keeps its old selection until show is called
 * again. Exact frames here agree with the ones the layout tests expect for the same panel size.
 */
#include "Clanktide/Launcher/OverlayControls.hpp"

#include "Clanktide/Launcher/LauncherTesting.hpp"
#include "ClanktideCore/Theme/PitTheme.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace clanktide;
using launcher_testing::snapshot;
using platform::geometry::Rect;

namespace {

// Every view under `root` (the root's own frame is the caller's).
void expectNoNegativeFrames(const platform::shell::View& root, const std::string& where)
{
    // Goes down through the whole tree, so views nested in the scroll view are checked as well as
    // direct children.
    for (const auto& sub : root.subviews()) {
        Rect f = sub->frame();
        EXPECT_GE(f.width(), 0) << where;
        EXPECT_GE(f.height(), 0) << where;
        EXPECT_TRUE(std::isfinite(f.minX()) && std::isfinite(f.minY())) << where;
        expectNoNegativeFrames(*sub, where);
    }
}

// The show call comes before the layout because the phase decides which parts are visible and how
// much room the rest gets.
std::shared_ptr<OverlayControls> panel(double w, double h)
{
    auto p = std::make_shared<OverlayControls>(Rect(0, 0, w, h));
    p->show(OverlayPhase::launcher, BotSelection::kilnjaw, ArenaWindowMode::overlay, {}, {}, false, {},
            false);
    p->layoutSubtreeIfNeeded();
    return p;
}

} // namespace

TEST(OverlayControls, BuildsTheWidgetsOfTheLauncher)
{
    auto p = panel(960, 602);
    EXPECT_TRUE(p->isFlipped());
    EXPECT_TRUE(p->isOpaque());
    // Compares addresses: the panel must hand out the theme's own colour object, not an equal
    // copy.
    EXPECT_EQ(&OverlayControls::surface(), &PitTheme::base());
    // An ASSERT, because the loop below indexes the tiles and would read past the end if some were
    // missing.
    ASSERT_EQ(p->tiles().size(), 15u);
    const auto& all = BotSelection::allCases();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const PitButton& tile = *p->tiles()[i];
        // The tag is the roster index, the same number that pick takes.
        EXPECT_EQ(tile.tag(), int(i));
        EXPECT_EQ(tile.title(), all[i].displayName());
        EXPECT_EQ(tile.accessibility().label,
                  all[i].displayName() + ", " + std::string(all[i].specialName()));
        EXPECT_EQ(tile.accessibility().identifier, "machine-" + std::string(all[i].rawValue()));
        EXPECT_EQ(tile.toolTip(), all[i].weaponName() + " · " + std::string(all[i].specialName()));
        EXPECT_EQ(tile.accessibility().value, i == 0 ? "1" : "0");
    }
    EXPECT_EQ(p->countLabel().text(), "01 / 15");
    EXPECT_EQ(p->primaryButton().keyEquivalent(), (platform::shell::KeyEquivalent{"\r", 0}));
    EXPECT_EQ(p->formatButtons()[1]->toolTip(), "Fight three opponents in succession.");
    EXPECT_EQ(p->modeButtons()[1]->toolTip(), "Fight over your desktop with the arena floor hidden.");
    EXPECT_EQ(p->onlineButton().toolTip(),
              "Choose a rival, run a target or flank drill, or join online play.");
    // Tile 4 is in row 1, column 1 of the grid, measured from the grid's own corner. The card is
    // measured from the panel's.
    EXPECT_EQ(p->tiles()[4]->frame(), Rect(102, 88, 96, 82));
    EXPECT_EQ(p->card().frame(), Rect(367, 79, 571, 284));

    // Subviews back to front as the panel stacks them: the scroll view above the header buttons,
    // the chips and the online button last.
    const auto& subs = p->subviews();
    EXPECT_EQ(subs.back().get(), &p->onlineButton());
    // Seven from the end: the scroll view, two format chips, three mode chips and the online
    // button. A new view stacked among them shifts this index.
    EXPECT_EQ(subs[subs.size() - 7].get(), &p->rosterScroll());
}

TEST(OverlayControls, HidesTheRosterOutsideTheLauncher)
{
    auto p = panel(960, 602);
    for (OverlayPhase phase : {OverlayPhase::paused, OverlayPhase::results, OverlayPhase::garage}) {
        // The overlong title tests the ability label, which must still end by 938, the panel's
        // width less its margin of 22.
        p->show(phase, BotSelection::keel, ArenaWindowMode::overlay,
                "A very long result title that goes on and on "
                "and on well past the width of the panel so that it must be cut",
                snapshot("KEEL", "WEDGE", 3, 4, 5), false, {}, false);
        p->layoutSubtreeIfNeeded();
        EXPECT_TRUE(p->rosterScroll().isHidden());
        EXPECT_TRUE(p->onlineButton().isHidden());
        EXPECT_TRUE(p->formatButtons()[0]->isHidden());
        EXPECT_EQ(p->secondaryButton().title(), "Launcher");
        EXPECT_EQ(p->secondaryButton().accessibility().label, "Launcher");
        EXPECT_EQ(p->primaryButton().frame(), Rect(22, 534, 916, 46));
        EXPECT_EQ(p->abilityLabel().font().size(), 22);
        EXPECT_LE(p->abilityLabel().frame().maxX(), 938);
    }
    // Goes back to the launcher on the same panel, to show that hiding the roster and enlarging
    // the text are undone.
    p->show(OverlayPhase::launcher, BotSelection::keel, ArenaWindowMode::overlay, {}, {}, false, {}, false);
    p->layoutSubtreeIfNeeded();
    EXPECT_FALSE(p->rosterScroll().isHidden());
    EXPECT_EQ(p->abilityLabel().font().size(), 17);
    EXPECT_EQ(p->secondaryButton().title(), "Garage");
}

TEST(OverlayControls, TheCoachButtonTakesNoRoomWhenHidden)
{
    auto p = panel(960, 602);
    p->show(OverlayPhase::paused, BotSelection::keel, ArenaWindowMode::overlay, {}, {}, false, {}, false);
    p->layoutSubtreeIfNeeded();
    EXPECT_EQ(p->controlsButton().frame(), Rect(750, 14, 72, 30));
    p->setVorkaAvailable(false);
    // A new layout pass is needed before frames are read, since the freed room shows up in the
    // neighbours' positions.
    p->layoutSubtreeIfNeeded();
    EXPECT_TRUE(p->vorkaButton().isHidden());
    EXPECT_EQ(p->controlsButton().frame(), Rect(812, 14, 72, 30));
}

TEST(OverlayControls, TinyAndBrokenSizesLayOutAndDraw)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (auto size : {std::pair{200.0, 150.0}, {1.0, 1.0}, {0.0, 0.0}, {nan, nan}}) {
        auto p = panel(size.first, size.second);
        expectNoNegativeFrames(*p, std::to_string(size.first));
        // Mixes the worst input at once: empty names, NaN and negative hit points, a huge time and
        // a draw inside a circuit.
        p->show(OverlayPhase::results, BotSelection::keel, ArenaWindowMode::windowed, "",
                snapshot("", "", nan, -1, 1e300, HUDMatchResult::draw()), true,
                ArenaCircuit(BotSelection::keel), true);
        p->layoutSubtreeIfNeeded();
        expectNoNegativeFrames(*p, std::to_string(size.first) + " results");
        // There is no check on the pixels: the drawing just has to finish for these sizes.
        p->drawLayer(1);
    }
}

TEST(OverlayControls, ActionsCallOnlyTheirCallbacks)
{
    auto p = panel(960, 602);
    // No callback set: nothing happens.
    p->pick(3);
    // Calling an empty std::function throws, so the panel has to test each callback before it uses
    // it.
    p->changeFormat(1);
    p->changeMode(2);
    p->fight();
    p->secondaryAction();
    p->exitGame();
    p->openVorka();

    std::vector<std::string> calls;
    p->onSelection = [&](BotSelection s) { calls.push_back(std::string(s.rawValue())); };
    p->onPrimary = [&] { calls.push_back("primary"); };
    p->onQuit = [&] { calls.push_back("quit"); };
    p->pick(2);
    // 15 is one past the last tag and -3 is below the first, so neither may add an entry to the
    // list.
    p->pick(15);
    p->pick(-3);
    p->fight();
    p->exitGame();
    // The whole list is compared, so an extra call or a changed order fails too.
    EXPECT_EQ(calls, (std::vector<std::string>{std::string(BotSelection::allCases()[2].rawValue()), "primary",
                                               "quit"}));
    // The pick was reported, but no show followed it, so the panel still holds its first machine.
    EXPECT_EQ(p->selection(), BotSelection::kilnjaw) << "the panel waits for the controller's show";
}
