// The libFuzzer entry of one target, named by CLANKTIDE_FUZZ_TARGET: a broken promise or an
// exception no check expects becomes a crash, which libFuzzer saves as a reproducer.

#include "FuzzCheck.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

namespace {

const fuzz::Target& chosen()
{
    static const fuzz::Target* target = [] {
        for (const fuzz::Target& t : fuzz::targets)
            if (std::string_view(t.name) == CLANKTIDE_FUZZ_TARGET) return &t;
        std::fprintf(stderr, "no fuzz target %s\n", CLANKTIDE_FUZZ_TARGET);
        std::abort();
    }();
    return *target;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        chosen().check({data, size});
    } catch (const fuzz::FuzzFailure& failure) {
        std::fprintf(stderr, "CLANKTIDE_FUZZ_FAILURE %s: %s\n", CLANKTIDE_FUZZ_TARGET, failure.what());
        std::abort();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "CLANKTIDE_FUZZ_FAILURE %s: unexpected exception: %s\n", CLANKTIDE_FUZZ_TARGET,
                     error.what());
        std::abort();
    }
    return 0;
}
