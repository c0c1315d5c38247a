#pragma once

// What every fuzz check shares: a broken promise that is not a crash, a reader of the fuzzer's bytes
// and the list of targets. A check takes any bytes, calls the code under test and throws
// `FuzzFailure` where a promise of that code does not hold; any other exception escaping it is a
// failure too (the code under test throws only its typed errors, which the check catches).

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace fuzz {

class FuzzFailure : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

inline void expect(bool holds, const std::string& promise)
{
    if (!holds) throw FuzzFailure(promise);
}

// Values read off the input in turn; past its end every read gives zeros.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint8_t byte() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }
    std::uint16_t u16() { return std::uint16_t(byte() | byte() << 8); }
    std::uint64_t u64()
    {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= std::uint64_t(byte()) << (8 * i);
        return v;
    }
    // Any bit pattern: infinities, not-a-numbers, the largest and the subnormal.
    double anyDouble() { return std::bit_cast<double>(u64()); }
    // Any finite bit pattern; the others read as 0.
    double finiteDouble()
    {
        const double v = anyDouble();
        return std::isfinite(v) ? v : 0;
    }
    // A value within ±range on a grid of 65,536 steps, so points repeat and line up often.
    double grid(double range) { return (double(u16()) / 32767.5 - 1) * range; }
    // Mostly `grid(range)`; when `wild` is set, any double.
    double value(double range, bool wild) { return wild ? anyDouble() : grid(range); }

    std::span<const std::uint8_t> rest() const { return bytes_.subspan(std::min(at_, bytes_.size())); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// A folder of the process's own for checks that need files: on tmpfs when there is one, so the
// settings store's syncs cost nothing. Removed when the process ends.
std::filesystem::path scratchFolder(std::string_view name);

struct Target {
    const char* name;
    void (*check)(std::span<const std::uint8_t>);
};

void checkPreferencesFile(std::span<const std::uint8_t> bytes);
void checkImageFile(std::span<const std::uint8_t> bytes);
void checkWaveFile(std::span<const std::uint8_t> bytes);
void checkFontFile(std::span<const std::uint8_t> bytes);
void checkPolygonSubtraction(std::span<const std::uint8_t> bytes);
void checkFlameReach(std::span<const std::uint8_t> bytes);
void checkWeaponSweep(std::span<const std::uint8_t> bytes);
void checkModelFile(std::span<const std::uint8_t> bytes);
void checkEnvironmentFile(std::span<const std::uint8_t> bytes);
void checkCoachReply(std::span<const std::uint8_t> bytes);
void checkKeyFile(std::span<const std::uint8_t> bytes);

inline constexpr Target targets[] = {
    {"preferences", checkPreferencesFile},
    {"image", checkImageFile},
    {"wave", checkWaveFile},
    {"font", checkFontFile},
    {"polygon", checkPolygonSubtraction},
    {"flame", checkFlameReach},
    {"sweep", checkWeaponSweep},
    {"gltf", checkModelFile},
    {"hdr", checkEnvironmentFile},
    {"coachreply", checkCoachReply},
    {"keyfile", checkKeyFile},
};

} // namespace fuzz
