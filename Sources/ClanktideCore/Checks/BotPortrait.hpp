#pragma once

#include "Platform/Graphics/Bitmap.hpp"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace clanktide {

// A portrait that could not be drawn (code 3) or encoded (code 4).
class PortraitError : public std::runtime_error {
public:
    static constexpr std::string_view domain = "Clanktide";
    static constexpr int canvasFailed = 3;
    static constexpr int encodingFailed = 4;

    explicit PortraitError(int code);
    int code() const { return code_; }

private:
    int code_;
};

// The two machine portraits of the crop mode, drawn in code: kilnjaw and slagbar as brushed metal
// plates, bolts and teeth over a soft shadow on graphite.
namespace BotPortrait {

inline constexpr int pixels = 640;

// The folder the crops go to: $CLANKTIDE_SNAPSHOT_DIR when set and not empty, else the current
// folder. It is never created.
std::string folder();
std::string kilnjawPath();
std::string slagbarPath();

// The 640 × 640 portrait of kilnjaw, or of slagbar.
platform::graphics::Bitmap image(bool kilnjaw);
// The same as PNG bytes.
std::vector<std::uint8_t> png(bool kilnjaw);
// Writes kilnjaw's portrait and then slagbar's, each replacing its file whole; the first error
// stops it and propagates. Returns the two paths.
std::pair<std::string, std::string> writeCrops();
// The app icon, from the brand mark.
void writeAppIcon(const std::string& path);

} // namespace BotPortrait

} // namespace clanktide
