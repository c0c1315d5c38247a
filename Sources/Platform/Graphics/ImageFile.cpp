/*
 * Reads PNG and JPEG images into bitmaps and writes bitmaps back, reporting failures as
 * ImageFileError. Both readers only set up a QImageReader and share readFrom, which checks the
 * format, decodes and lets bitmapFromQt premultiply and flip the rows. The writers refuse an empty
 * bitmap first and then build an upright QImage; files go out through writeFile, while encodePng
 * fills a memory buffer.
 */
#include "Platform/Graphics/ImageFile.hpp"

#include "Platform/Graphics/Private/QtImage.hpp"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::graphics {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

ImageFileError::Code readErrorCode(QImageReader::ImageReaderError error)
{
    switch (error) {
    case QImageReader::FileNotFoundError:
        return ImageFileError::Code::notFound;
    case QImageReader::DeviceError:
        return ImageFileError::Code::unreadable;
    case QImageReader::UnsupportedFormatError:
        return ImageFileError::Code::unsupportedFormat;
    default:
        return ImageFileError::Code::malformed;
    }
}

Bitmap readFrom(QImageReader& reader, const std::string& name)
{
    // Only the formats the game ships; anything else is refused before a decoder sees it.
    QByteArray format = reader.format().toLower();
    if (!reader.canRead() || (format != "png" && format != "jpeg" && format != "jpg")) {
        // A file or device error keeps its own code; a refused format and content no decoder
        // recognises both count as unsupported.
        auto code =
            reader.error() == QImageReader::FileNotFoundError || reader.error() == QImageReader::DeviceError
                ? readErrorCode(reader.error())
                : ImageFileError::Code::unsupportedFormat;
        throw ImageFileError(code, name, reader.errorString().toStdString());
    }
    QImage image = reader.read();
    if (image.isNull())
        throw ImageFileError(readErrorCode(reader.error()), name, reader.errorString().toStdString());
    return bitmapFromQt(image, true);
}

// The bitmap upright, straight alpha, as files store it.
QImage fileImage(const Bitmap& image)
{
    // The view shares the bitmap's memory with the bottom row first; mirroring vertically makes an
    // upright copy and leaves the bitmap as it was.
    return qtView(image).mirrored(false, true).convertToFormat(QImage::Format_RGBA8888);
}

// Premultiplied components are the colours over black, which is what a file without alpha keeps.
QImage opaqueFileImage(const Bitmap& image)
{
    QImage out(image.width(), image.height(), QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = out.scanLine(image.height() - 1 - y);
        for (int x = 0; x < image.width(); ++x) {
            Pixel p = image.at(x, y);
            row[3 * x] = p.r;
            row[3 * x + 1] = p.g;
            row[3 * x + 2] = p.b;
        }
    }
    return out;
}

void requirePixels(const Bitmap& image, const std::string& path)
{
    if (image.isEmpty()) throw ImageFileError(ImageFileError::Code::writeFailed, path, "the image is empty");
}

// A negative quality leaves the writer's default in place.
void writeFile(const QImage& upright, const std::string& path, const char* format, int quality)
{
    QSaveFile file(qs(path));
    if (!file.open(QIODevice::WriteOnly))
        throw ImageFileError(ImageFileError::Code::writeFailed, path, file.errorString().toStdString());
    QImageWriter writer(&file, format);
    if (quality >= 0) writer.setQuality(quality);
    if (!writer.write(upright)) {
        std::string cause = writer.errorString().toStdString();
        // Discards the temporary file, so whatever stood at the path stays.
        file.cancelWriting();
        throw ImageFileError(ImageFileError::Code::writeFailed, path, cause);
    }
    // The destination is replaced only here; until then all output sits in the temporary file.
    if (!file.commit())
        throw ImageFileError(ImageFileError::Code::writeFailed, path, file.errorString().toStdString());
}

} // namespace

// The base class is initialised first, so the message is joined before path and cause are moved
// into the members.
ImageFileError::ImageFileError(Code code, std::string path, std::string cause)
    : std::runtime_error(path + ": " + cause), code_(code), path_(std::move(path)), cause_(std::move(cause))
{
}

Bitmap bitmapFromQt(const QImage& image, bool topRowFirst)
{
    QImage converted = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    Bitmap out(converted.width(), converted.height());
    for (int y = 0; y < out.height(); ++y) {
        int row = topRowFirst ? out.height() - 1 - y : y;
        // Relies on Pixel being four bytes in the order r, g, b, a, the layout of the converted
        // format.
        std::memcpy(&out.at(0, y), converted.constScanLine(row), static_cast<size_t>(out.width()) * 4);
    }
    return out;
}

Bitmap readImage(const std::string& path)
{
    // Checked ahead of the reader so that a missing path and a directory get distinct codes.
    QFileInfo info(qs(path));
    if (!info.exists()) throw ImageFileError(ImageFileError::Code::notFound, path, "no such file");
    if (!info.isFile() || !info.isReadable())
        throw ImageFileError(ImageFileError::Code::unreadable, path, "not a readable file");
    QImageReader reader(qs(path));
    // Pixels are taken as stored; an orientation tag in the file is not applied.
    reader.setAutoTransform(false);
    return readFrom(reader, path);
}

Bitmap decodeImage(std::span<const std::uint8_t> bytes, const std::string& name)
{
    // Wraps the caller's bytes without copying. They need to live only until this function
    // returns, since the bitmap gets its own copy of the pixels.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return readFrom(reader, name);
}

void writePng(const Bitmap& image, const std::string& path)
{
    requirePixels(image, path);
    writeFile(fileImage(image), path, "png", -1);
}

std::vector<std::uint8_t> encodePng(const Bitmap& image)
{
    requirePixels(image, "PNG data");
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(fileImage(image)))
        throw ImageFileError(ImageFileError::Code::writeFailed, "PNG data",
                             writer.errorString().toStdString());
    return {data.begin(), data.end()};
}

void writeJpeg(const Bitmap& image, const std::string& path, double quality)
{
    // NaN and the infinities count as full quality, because NaN would pass through the clamp into
    // lround. 0.85 becomes 85, and 3 is clamped to 100.
    int q = static_cast<int>(std::lround(std::clamp(std::isfinite(quality) ? quality : 1.0, 0.0, 1.0) * 100));
    requirePixels(image, path);
    writeFile(opaqueFileImage(image), path, "jpeg", q);
}

} // namespace platform::graphics
