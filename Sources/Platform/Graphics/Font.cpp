/*
 * Turns font requests (a PostScript name, a family and weight, the system font or a font file)
 * into shared, immutable faces, and measures text with them. A request becomes a family, style and
 * weight query, and one builder turns that into a Qt font with its metrics and the names it
 * resolved to. Registering a file records its query under its PostScript name, and lookup by name
 * consults those records before searching the installed fonts, so a bundled font must be
 * registered before it is asked for. Lookups by name and of the system font keep their faces for
 * the life of the process, one for each size. Measurements are y-up from the baseline.
 */
#include "Platform/Graphics/Font.hpp"

#include "Platform/Graphics/FontNameTable.hpp"
#include "Platform/Graphics/GuiApplication.hpp"
#include "Platform/Graphics/Private/FontFace.hpp"

#include <QByteArray>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QRawFont>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <tuple>

namespace platform::graphics {

namespace {

// The platform scale's named steps and the file weights they stand for, in order.
constexpr std::array<std::pair<double, int>, 9> weightSteps{{{-0.8, 100},
                                                             {-0.6, 200},
                                                             {-0.4, 300},
                                                             {0.0, 400},
                                                             {0.23, 500},
                                                             {0.3, 600},
                                                             {0.4, 700},
                                                             {0.56, 800},
                                                             {0.62, 900}}};

// The length is passed on because a string_view need not end in a null byte.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string str(const QString& s) { return s.toUtf8().toStdString(); }

std::string withoutSpaces(std::string s)
{
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

// Passes the table's bytes on without a copy; the result owns its text, so the table may be a
// temporary.
std::optional<std::string> nameRecord(const QByteArray& table, int nameID)
{
    return fontNameRecord(
        {reinterpret_cast<const std::uint8_t*>(table.constData()), std::size_t(table.size())}, nameID);
}

// Record 6 of the OpenType name table is the PostScript name.
std::optional<std::string> postScriptNameOf(const QRawFont& raw)
{
    return nameRecord(raw.fontTable("name"), 6);
}

std::optional<std::string> familyNameOf(const QRawFont& raw)
{
    QByteArray table = raw.fontTable("name");
    // The typographic family groups every weight under one name; older files only have the legacy one.
    if (auto typographic = nameRecord(table, 16)) return typographic;
    if (auto legacy = nameRecord(table, 1)) return legacy;
    if (!raw.familyName().isEmpty()) return str(raw.familyName());
    return std::nullopt;
}

// What a face needs to be asked of Qt's font database.
struct FaceQuery {
    std::string family;
    std::string style; // empty: any, chosen by weight
    int weight = 400;
};

// Faces loaded from files, keyed by PostScript name: registerFile writes them and named reads
// them. A later file with the same name replaces the entry.
std::map<std::string, FaceQuery>& registeredFaces()
{
    static std::map<std::string, FaceQuery> faces;
    return faces;
}

// Builds the face for a query. The face keeps the size as asked, while its family, style and
// weight are what Qt matched, which can differ from the query. Callers that looked the face up by
// PostScript name pass that name in, so that it is kept exactly; otherwise the names come from the
// font's own table.
std::shared_ptr<const Font::Face> makeFace(const FaceQuery& query, double size,
                                           std::optional<std::string> postScriptName = std::nullopt)
{
    // Qt needs its GUI application object before fonts are used, so every path into the font
    // database starts with this call.
    ensureGuiApplication();
    QFont font(qs(query.family));
    if (!query.style.empty()) font.setStyleName(qs(query.style));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(query.weight, 100, 900)));
    // Qt rejects point sizes of zero or less, so such a size becomes a tiny positive one; the face
    // still reports the size asked for.
    font.setPointSizeF(qtPointSize(size > 0 ? size : 0.01));
    font.setKerning(true);
    // Unhinted outlines keep advances fractional and the same at every size.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);

    auto face = std::make_shared<Font::Face>(
        Font::Face{font, QFontMetricsF(font), {}, {}, {}, size, FontWeight::fromCssWeight(query.weight)});
    QFontInfo info(font);
    face->familyName = str(info.family());
    face->styleName = str(info.styleName());
    // The matched weight replaces the requested one: asking for 600 where Qt settles on a 700 face
    // reports 0.4, not 0.3.
    face->weight = FontWeight::fromCssWeight(info.weight());
    if (postScriptName) {
        face->postScriptName = *postScriptName;
    } else {
        QRawFont raw = QRawFont::fromFont(font);
        // A font without a PostScript name record gets its family name with the spaces removed.
        face->postScriptName = postScriptNameOf(raw).value_or(withoutSpaces(face->familyName));
        if (auto family = familyNameOf(raw)) face->familyName = *family;
    }
    return face;
}

// The system faces whose guessed PostScript name could be `name`, confirmed against the file.
std::optional<FaceQuery> findSystemFace(const std::string& name)
{
    ensureGuiApplication();
    // Misses are remembered too, since a search opens many fonts. A remembered miss does not hide
    // a font registered later, because named checks the registered faces first.
    static std::map<std::string, std::optional<FaceQuery>> cache;
    if (auto hit = cache.find(name); hit != cache.end()) return hit->second;
    std::optional<FaceQuery> found;
    for (const QString& family : QFontDatabase::families()) {
        std::string compact = withoutSpaces(str(family));
        // A cheap filter before any font is opened: "OpenSans-Bold" begins with "OpenSans", the
        // compact form of "Open Sans". A shorter family such as "Open" passes as well, and the
        // name record below then decides.
        if (compact.empty() || name.compare(0, compact.size(), compact) != 0) continue;
        for (const QString& style : QFontDatabase::styles(family)) {
            QFont font = QFontDatabase::font(family, style, 12);
            if (postScriptNameOf(QRawFont::fromFont(font)) == name) {
                found = FaceQuery{str(family), str(style), QFontDatabase::weight(family, style)};
                break;
            }
        }
        if (found) break;
    }
    cache.emplace(name, found);
    return found;
}

// Lets Qt resolve the generic sans-serif to a real family, once; later calls return the same name.
std::string systemFamily()
{
    ensureGuiApplication();
    static const std::string family = [] {
        QFont font;
        font.setFamilies({QStringLiteral("sans-serif")});
        font.setStyleHint(QFont::SansSerif);
        return str(QFontInfo(font).family());
    }();
    return family;
}

} // namespace

// Interpolates linearly between neighbouring steps and rounds; values outside the table take its
// end weights. For 0.35, halfway from 0.3 (600) to 0.4 (700), the result is 650.
int FontWeight::cssWeight() const
{
    if (value <= weightSteps.front().first) return weightSteps.front().second;
    for (size_t i = 1; i < weightSteps.size(); ++i) {
        auto [v0, w0] = weightSteps[i - 1];
        auto [v1, w1] = weightSteps[i];
        if (value <= v1) return static_cast<int>(std::lround(w0 + (value - v0) / (v1 - v0) * (w1 - w0)));
    }
    return weightSteps.back().second;
}

// The inverse interpolation: 450 lies halfway from 400 (0.0) to 500 (0.23) and gives 0.115, which
// cssWeight turns back into 450. Weights beyond 100 and 900 take the end values.
FontWeight FontWeight::fromCssWeight(int weight)
{
    if (weight <= weightSteps.front().second) return {weightSteps.front().first};
    for (size_t i = 1; i < weightSteps.size(); ++i) {
        auto [v0, w0] = weightSteps[i - 1];
        auto [v1, w1] = weightSteps[i];
        if (weight <= w1) return {v0 + double(weight - w0) / (w1 - w0) * (v1 - v0)};
    }
    return {weightSteps.back().first};
}

// Converts a size in pixels to the points Qt expects, using the resolution of the images drawn
// into. At 96 dots per inch, size 16 becomes 12 points, which Qt renders 16 pixels high.
double qtPointSize(double size)
{
    static const double dpi = QImage(1, 1, QImage::Format_RGBA8888_Premultiplied).logicalDpiY();
    return size * 72.0 / dpi;
}

// Works on a copy of the font, so the shared face and its metrics stay unspaced.
QFont spacedFont(const Font& font, double letterSpacing)
{
    QFont spaced = font.face().font;
    if (letterSpacing != 0) spaced.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return spaced;
}

Font::Font() : Font(system(12)) {}

// Looks in the cache, then the registered files, then the installed fonts. A failure is not cached
// here, so a name that failed once is found after its file is registered.
std::optional<Font> Font::named(std::string_view postScriptName, double size)
{
    std::string name(postScriptName);
    if (name.empty()) return std::nullopt;
    static std::map<std::pair<std::string, double>, std::shared_ptr<const Face>> cache;
    if (auto hit = cache.find({name, size}); hit != cache.end()) return Font(hit->second);
    std::optional<FaceQuery> query;
    if (auto known = registeredFaces().find(name); known != registeredFaces().end()) query = known->second;
    if (!query) query = findSystemFace(name);
    if (!query) return std::nullopt;
    auto face = makeFace(*query, size, name);
    cache.emplace(std::pair{name, size}, face);
    return Font(face);
}

Font Font::namedOrSystem(std::string_view postScriptName, double size)
{
    if (auto font = named(postScriptName, size)) return *font;
    return system(size);
}

Font Font::system(double size, FontWeight weight)
{
    static std::map<std::pair<double, int>, std::shared_ptr<const Face>> cache;
    // Keyed by the rounded file weight, so nearby values share a face: 0.3 and 0.3001 both give
    // 600.
    int css = weight.cssWeight();
    if (auto hit = cache.find({size, css}); hit != cache.end()) return Font(hit->second);
    auto face = makeFace(FaceQuery{systemFamily(), {}, css}, size);
    cache.emplace(std::pair{size, css}, face);
    return Font(face);
}

Font Font::family(std::string_view familyName, double size, FontWeight weight)
{
    ensureGuiApplication();
    QString family = qs(familyName);
    if (!QFontDatabase::hasFamily(family)) return system(size, weight);
    // The style of the family whose weight is nearest; ties go to the lighter face.
    int want = weight.cssWeight();
    // Stays as the query if every style is italic; the empty style then leaves the choice to Qt by
    // weight.
    FaceQuery best{str(family), {}, want};
    int bestDistance = 1 << 30;
    for (const QString& style : QFontDatabase::styles(family)) {
        if (QFontDatabase::italic(family, style)) continue;
        int w = QFontDatabase::weight(family, style);
        // Doubling leaves room for the tie-break in the last bit: for 500 wanted, 400 scores 200
        // and 600 scores 201, so 400 wins, while an exact match scores 0.
        int distance = std::abs(w - want) * 2 + (w > want ? 1 : 0);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = FaceQuery{str(family), str(style), w};
        }
    }
    return Font(makeFace(best, size));
}

// Loads the file into Qt's database and records its face, returning the PostScript name to pass to
// named, or an empty list on failure. Only successes are remembered by path, so a failed path is
// tried again on the next call.
std::vector<std::string> Font::registerFile(const std::string& path)
{
    ensureGuiApplication();
    static std::map<std::string, std::vector<std::string>> done;
    if (auto hit = done.find(path); hit != done.end()) return hit->second;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return {};
    int id = QFontDatabase::addApplicationFont(qs(path));
    if (id < 0) return {};
    QStringList families = QFontDatabase::applicationFontFamilies(id);
    // Opened a second time to read the name table; the size does not matter for that.
    QRawFont raw(qs(path), 12);
    if (families.isEmpty() || !raw.isValid()) return {};
    auto name = postScriptNameOf(raw);
    if (!name) return {};
    QString style = raw.styleName();
    registeredFaces()[*name] =
        FaceQuery{str(families.front()), str(style), QFontDatabase::weight(families.front(), style)};
    return done[path] = {*name};
}

// Reads the name straight from the file without adding the font to Qt's database.
std::optional<std::string> Font::familyNameOfFile(const std::string& path)
{
    ensureGuiApplication();
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    QRawFont raw(qs(path), 12);
    if (!raw.isValid()) return std::nullopt;
    return familyNameOf(raw);
}

// The same size shares the face. Otherwise the PostScript name is looked up again, which can reuse
// a cached face; if it finds nothing, as can happen when the name was made up from the family, the
// face is rebuilt from family, style and weight.
Font Font::withSize(double size) const
{
    if (size == face_->size) return *this;
    if (auto same = named(face_->postScriptName, size)) return *same;
    return Font(makeFace(FaceQuery{face_->familyName, face_->styleName, face_->weight.cssWeight()}, size));
}

const std::string& Font::postScriptName() const { return face_->postScriptName; }
const std::string& Font::familyName() const { return face_->familyName; }
const std::string& Font::styleName() const { return face_->styleName; }
double Font::size() const { return face_->size; }
FontWeight Font::weight() const { return face_->weight; }

double Font::ascender() const { return face_->metrics.ascent(); }
// Negative, as the descent lies below the baseline in y-up coordinates; Qt reports it as a
// positive distance.
double Font::descender() const { return -face_->metrics.descent(); }
double Font::leading() const { return std::max(0.0, face_->metrics.leading()); }
// Subtracting the negative descender adds the descent: 9 up, 3 down and a leading of 1 give 13.
double Font::lineHeight() const { return ascender() - descender() + leading(); }
double Font::capHeight() const { return face_->metrics.capHeight(); }
double Font::xHeight() const { return face_->metrics.xHeight(); }

double Font::advance(std::string_view text, double letterSpacing) const
{
    if (text.empty()) return 0;
    // Unspaced text uses the face's stored metrics; spacing needs metrics built from a spaced copy
    // of the font.
    if (letterSpacing == 0) return face_->metrics.horizontalAdvance(qs(text));
    return QFontMetricsF(spacedFont(*this, letterSpacing)).horizontalAdvance(qs(text));
}

// The box around the visible marks, relative to the baseline start; null when there are none. A Qt
// box from -9 to 2 becomes y = -2 with height 11, reaching up to 9.
geometry::Rect Font::inkBounds(std::string_view text, double letterSpacing) const
{
    if (text.empty()) return geometry::Rect::null();
    QFontMetricsF metrics =
        letterSpacing == 0 ? face_->metrics : QFontMetricsF(spacedFont(*this, letterSpacing));
    QRectF box = metrics.tightBoundingRect(qs(text));
    if (box.isEmpty()) return geometry::Rect::null();
    // Qt measures y-down from the baseline.
    return {box.left(), -box.bottom(), box.width(), box.height()};
}

// The layout box rather than the ink: as wide as the advance and as high as ascent plus descent,
// whatever the letters. Empty text keeps that height with zero width.
geometry::Rect Font::bounds(std::string_view text, double letterSpacing) const
{
    return {0, descender(), advance(text, letterSpacing), ascender() - descender()};
}

// Faces made by family are not cached, so two equal requests hold separate objects; comparing
// names and size makes them equal all the same.
bool operator==(const Font& a, const Font& b)
{
    return a.face_ == b.face_ ||
           (a.face_->postScriptName == b.face_->postScriptName &&
            a.face_->familyName == b.face_->familyName && a.face_->size == b.face_->size);
}

} // namespace platform::graphics
