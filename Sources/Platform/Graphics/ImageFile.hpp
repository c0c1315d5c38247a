#pragma once

#include "Platform/Graphics/Bitmap.hpp"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::graphics {

// A failed image read or write, naming the file and the cause.
class ImageFileError : public std::runtime_error {
public:
    enum class Code { notFound, unreadable, malformed, unsupportedFormat, writeFailed };
    static constexpr std::string_view domain = "ImageFile";

    ImageFileError(Code code, std::string path, std::string cause);

    Code code() const { return code_; }
    const std::string& path() const { return path_; }
    const std::string& cause() const { return cause_; }

private:
    Code code_;
    std::string path_;
    std::string cause_;
};

// A PNG or JPEG file, upright (its top row becomes the bitmap's top row).
Bitmap readImage(const std::string& path);
// The same from bytes in memory; `name` stands for the file in errors.
Bitmap decodeImage(std::span<const std::uint8_t> bytes, const std::string& name);

// PNG with straight (not premultiplied) RGBA. Written beside the destination and renamed over
// it, so a failure leaves no partial file and keeps what was there.
void writePng(const Bitmap& image, const std::string& path);
std::vector<std::uint8_t> encodePng(const Bitmap& image);
// JPEG at a quality of 0…1; transparent pixels come out over black.
void writeJpeg(const Bitmap& image, const std::string& path, double quality);

} // namespace platform::graphics
