#include "Platform/Storage/UserDefaults.hpp"

#include "Platform/Storage/TemporaryFolder.hpp"

#include <benchmark/benchmark.h>

#include <string>

using platform::storage::UserDefaults;

// A settings file just under the size bound, of as many short keys as fit: the worst a store opens.
void BM_UserDefaultsOpenLargestFile(benchmark::State& state)
{
    TemporaryFolder folder;
    std::string text = "{";
    for (int i = 0; text.size() < (1 << 20) - 32; ++i)
        text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i % 10);
    text += "}";
    writeFileText(folder.path() / "bench.suite.json", text);
    for (auto _ : state) {
        // A fresh store reads the file again once the last one is gone.
        UserDefaults defaults("bench.suite", folder.path());
        benchmark::DoNotOptimize(defaults.integer("k0"));
    }
    state.SetLabel(std::to_string(text.size()) + " bytes");
}
BENCHMARK(BM_UserDefaultsOpenLargestFile)->Unit(benchmark::kMillisecond);
