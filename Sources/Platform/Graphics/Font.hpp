#pragma once

#include "Platform/Geometry/Rect.hpp"

#include <compare>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::graphics {

// A font weight on the platform's scale: regular is 0, lighter weights are negative, heavier
// ones positive. Only the order matters to callers; the named steps are the ones the game uses.
struct FontWeight {
    double value = 0;

    static const FontWeight ultraLight, thin, light, regular, medium, semibold, bold, heavy, black;

    friend constexpr auto operator<=>(FontWeight, FontWeight) = default;

    // The nearest weight on the 100…900 scale of font files (regular 400, bold 700).
    int cssWeight() const;
    static FontWeight fromCssWeight(int weight);
};

inline constexpr FontWeight FontWeight::ultraLight{-0.8};
inline constexpr FontWeight FontWeight::thin{-0.6};
inline constexpr FontWeight FontWeight::light{-0.4};
inline constexpr FontWeight FontWeight::regular{0};
inline constexpr FontWeight FontWeight::medium{0.23};
inline constexpr FontWeight FontWeight::semibold{0.3};
inline constexpr FontWeight FontWeight::bold{0.4};
inline constexpr FontWeight FontWeight::heavy{0.56};
inline constexpr FontWeight FontWeight::black{0.62};

// A typeface at a size, with its metrics and text measurement. Sizes are in points, and a point
// is one unit of the drawing space. Vertical measures are y-up from the baseline: the ascender is
// positive, the descender negative. A Font is a cheap value to copy; every instance is usable.
// Main thread only, as Qt's font engine underneath.
class Font {
public:
    // The system sans face at 12 points.
    Font();

    // The face with this PostScript name ("Geist-SemiBold", "DejaVuSans-Bold"), if one is
    // installed or registered with `registerFile`.
    static std::optional<Font> named(std::string_view postScriptName, double size);
    // As `named`, falling back to the regular system face.
    static Font namedOrSystem(std::string_view postScriptName, double size);
    // The system sans face nearest to the weight.
    static Font system(double size, FontWeight weight = FontWeight::regular);
    // The face of the family nearest to the weight; the system face when the family is unknown.
    static Font family(std::string_view familyName, double size, FontWeight weight = FontWeight::regular);

    // Makes the faces of a font file available to this process; returns their PostScript names,
    // empty when the file is missing or is not a font.
    static std::vector<std::string> registerFile(const std::string& path);
    // The family name inside a font file, without registering it.
    static std::optional<std::string> familyNameOfFile(const std::string& path);

    Font withSize(double size) const;

    const std::string& postScriptName() const;
    const std::string& familyName() const;
    const std::string& styleName() const;
    double size() const;
    FontWeight weight() const;

    double ascender() const;
    double descender() const;
    double leading() const;
    // Ascender − descender + leading.
    double lineHeight() const;
    double capHeight() const;
    double xHeight() const;

    // The horizontal advance of a line of UTF-8 text, kerned, with `letterSpacing` added after
    // every character (the last included), as attributed text spaces its letters.
    double advance(std::string_view text, double letterSpacing = 0) const;
    // The box the glyphs' ink covers, relative to the baseline origin.
    geometry::Rect inkBounds(std::string_view text, double letterSpacing = 0) const;
    // The typographic box: from the origin across the advance, descender to ascender.
    geometry::Rect bounds(std::string_view text, double letterSpacing = 0) const;

    // Same face and size.
    friend bool operator==(const Font& a, const Font& b);

    struct Face;
    // For the drawing back end.
    const Face& face() const { return *face_; }

private:
    explicit Font(std::shared_ptr<const Face> face) : face_(std::move(face)) {}

    std::shared_ptr<const Face> face_;
};

} // namespace platform::graphics
