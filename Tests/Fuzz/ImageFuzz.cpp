#include "FuzzCheck.hpp"

#include "Platform/Graphics/ImageFile.hpp"

// Any bytes as a PNG or JPEG file: a typed error, or a bitmap of a real size that survives being
// written and read back.

namespace fuzz {

using namespace platform::graphics;

void checkImageFile(std::span<const std::uint8_t> bytes)
{
    Bitmap image;
    try {
        image = decodeImage(bytes, "fuzz.png");
    } catch (const ImageFileError&) {
        return;
    }
    expect(image.width() > 0 && image.height() > 0, "a decoded image has pixels");
    // Small ones only: the round trip costs more than the decoding.
    if (std::int64_t(image.width()) * image.height() > 64 * 64) return;
    const std::vector<std::uint8_t> png = encodePng(image);
    const Bitmap again = decodeImage(png, "fuzz-again.png");
    expect(again.width() == image.width() && again.height() == image.height(),
           "an image written and read back keeps its size");
}

} // namespace fuzz
