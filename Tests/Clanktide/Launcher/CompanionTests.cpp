/*
 * Runs a Companion against a scratch folder and records which hook each open() ends in, so no real
 * program, browser or alert is involved. With nothing at the program's path the call goes to
 * openURL, and a refusal there goes on to presentError. With something at that path it goes to
 * openApplication or presentError, and openURL stays unused.
 */
#include "Clanktide/Launcher/Companion.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

using clanktide::Companion;
namespace fs = std::filesystem;

namespace {

// A companion whose hooks only record what they were asked.
struct Recorded {
    fs::path folder = fs::temp_directory_path() / ("clanktide-companion-" + std::to_string(::getpid()));
    std::vector<std::string> launched, opened, errors;
    bool urlOpens = true;
    bool launchThrows = false;

    // Clearing first matters: a folder left by an earlier process with the same id could already
    // hold a program.
    Recorded() { fs::remove_all(folder), fs::create_directories(folder); }
    ~Recorded() { fs::remove_all(folder); }

    // The hooks capture this, so the record must outlive the companion. They read the flags when
    // called.
    Companion companion()
    {
        Companion c;
        c.executableFolder = [this] { return folder; };
        c.openApplication = [this](const std::string& path) {
            if (launchThrows) throw std::runtime_error("could not start " + path);
            launched.push_back(path);
        };
        c.openURL = [this](const std::string& url) {
            opened.push_back(url);
            return urlOpens;
        };
        c.presentError = [this](const std::string& message) { errors.push_back(message); };
        return c;
    }
    fs::path program() const { return folder / Companion::relativePath; }
    void install(mode_t mode) const
    {
        fs::create_directories(program().parent_path());
        // The temporary stream closes at the end of the statement; chmod then sets the exact mode,
        // whatever the umask.
        std::ofstream(program()) << "#!/bin/sh\n";
        ::chmod(program().c_str(), mode);
    }
};

} // namespace

TEST(Companion, WithoutTheCompanionTheDownloadPageOpens)
{
    Recorded r;
    r.companion().open();
    EXPECT_EQ(r.opened, std::vector<std::string>{Companion::downloadPage()});
    EXPECT_TRUE(r.errors.empty());
    EXPECT_TRUE(Companion::downloadPage().ends_with("/#downloads"));
    EXPECT_EQ(Companion::downloadPage().find("//#"), std::string::npos);

    r.urlOpens = false;
    r.companion().open();
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find(Companion::downloadPage()), std::string::npos)
        << "the alert names the address";
}

TEST(Companion, AnInstalledCompanionStartsOrIsReported)
{
    Recorded r;
    r.install(0755);
    r.companion().open();
    EXPECT_EQ(r.launched, std::vector<std::string>{r.program().string()});
    EXPECT_TRUE(r.opened.empty());

    // The hook throws before it records, so launched still holds one entry at the end.
    r.launchThrows = true;
    r.companion().open();
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find("could not start"), std::string::npos);

    r.launchThrows = false;
    r.install(0644);
    r.companion().open();
    EXPECT_EQ(r.errors.size(), 2u) << "not executable";
    // The file has to go before a folder can take its path. Folders normally carry execute bits,
    // so a permission check alone would accept one.
    fs::remove(r.program());
    fs::create_directories(r.program());
    r.companion().open();
    EXPECT_EQ(r.errors.size(), 3u) << "a folder";
    EXPECT_EQ(r.launched.size(), 1u);
    EXPECT_TRUE(r.opened.empty())
        << "a companion that is there but broken is no reason to send the player away";
}
