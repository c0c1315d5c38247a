#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace platform::storage {

// An incremental SHA-256: feed bytes in any pieces, then take the digest once.
class Sha256 {
public:
    using Digest = std::array<std::uint8_t, 32>;

    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(std::span<const std::uint8_t> bytes);
    void update(std::string_view text);
    // The whole file's bytes; std::system_error naming it when it cannot be read.
    void updateWithFile(const std::filesystem::path& path);
    // Ends the stream; later updates start a new one.
    Digest finish();

    static Digest of(std::span<const std::uint8_t> bytes);
    // 64 lower-case hexadecimal digits, two per byte in byte order.
    static std::string hex(const Digest& digest);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform::storage
