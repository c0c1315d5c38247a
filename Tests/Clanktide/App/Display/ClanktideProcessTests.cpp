/*
 * Runs the built game as a child process and judges it from outside, by its output files, its exit
 * status and its window on the X display. One test follows a launch from the ready line through a
 * key press to status 0; the other passes a bad option and expects a single line on standard
 * error.
 */
#include "GameProcess.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using clanktide::testing::GameProcess;

TEST(ClanktideProcess, AnOrdinaryLaunchAnnouncesTheOverlayAndQuitsOnCtrlQ)
{
    GameProcess game({});
    const std::string line = game.firstLine();
    ASSERT_EQ(line.rfind("CLANKTIDE_READY window=", 0), 0u) << line << game.read("err");
    EXPECT_NE(line.find(" frame={{0, 0}, {1920, 1200}} title=Clanktide"), std::string::npos) << line;
    // The prefix checked above is 23 characters, so the id runs from there to the next space:
    // "window=6291468 frame=" yields 6291468.
    const std::string id = line.substr(23, line.find(' ', 23) - 23);
    // The arena window the line names exists on the display.
    EXPECT_EQ(std::system(("xwininfo -id " + id + " >/dev/null 2>&1").c_str()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Ctrl+Q goes to the focused controls window.
    std::system(
        "xdotool search --name 'Clanktide / Quick Play' windowfocus --sync key ctrl+q >/dev/null 2>&1");
    auto status = game.waitForExit(10);
    ASSERT_TRUE(status) << "still running after Ctrl+Q";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(game.read("out"), line + "\n");
}

TEST(ClanktideProcess, ABadOptionEndsBeforeAnyWindow)
{
    GameProcess game({"--visual-checkpoint", "launcher", "--checkpoint-display-id", "0"});
    auto status = game.waitForExit(20);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(game.read("err"), "CLANKTIDE_FAIL checkpoint display ID must identify a connected screen\n");
    EXPECT_EQ(game.read("out"), "");
}

} // namespace
