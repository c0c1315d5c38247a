/*
 * Turns each entry of the target table into one parameterised test that reads the target's stored
 * files in sorted order and passes their bytes to its check. An exception becomes a test failure
 * tied to the file.
 */
#include "FuzzCheck.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

// Every seed and every saved reproducer of every fuzz target, through the target's own check: what
// a fuzzer once found stays fixed.

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputsOf(const std::string& target)
{
    std::vector<fs::path> inputs;
    for (const char* kind : {"Corpus", "Reproducers"}) {
        const fs::path folder = fs::path(CLANKTIDE_SOURCE_ROOT) / "Tests/Fuzz" / kind / target;
        std::error_code error;
        // With an error code, a missing folder yields an empty range, so a target without
        // reproducers still runs its seeds. Names starting with a dot are skipped.
        for (const auto& entry : fs::directory_iterator(folder, error))
            if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
                inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

class FuzzReplay : public testing::TestWithParam<fuzz::Target> {};

TEST_P(FuzzReplay, SeedsAndReproducersKeepEveryPromise)
{
    const std::vector<fs::path> inputs = inputsOf(GetParam().name);
    EXPECT_FALSE(inputs.empty()) << "every target has seeds";
    for (const fs::path& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        try {
            GetParam().check(bytes);
        } catch (const std::exception& failure) {
            // Non-fatal, so the remaining inputs still run and one pass lists every file that
            // throws.
            ADD_FAILURE() << input.lexically_relative(CLANKTIDE_SOURCE_ROOT) << ": " << failure.what();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, testing::ValuesIn(fuzz::targets),
                         [](const testing::TestParamInfo<fuzz::Target>& info) {
                             // The name becomes part of the test's name, so targets need unique
                             // names of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

} // namespace
