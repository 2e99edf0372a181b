/*
 * Turns a family name and style, or a set of characters, into a loaded typeface by way of
 * fontconfig. A lookup builds a pattern with Request, lets fontconfig match or sort against it,
 * reads file, index and style from the answer and hands them to Load, which keeps typefaces by
 * file and index in m_loaded. Exact-family lookups go through a process-wide cache first; it is
 * guarded by a mutex and holds only where a font lies, while m_loaded belongs to one manager and
 * has no lock.
 */
#include "engine/creation/FontManager.h"

#include "engine/creation/Typeface_p.h"

#include <QFile>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>

namespace quorin::pdfengine::creation {

namespace {

struct PatternDeleter {
    void operator()(FcPattern *pattern) const { FcPatternDestroy(pattern); }
};
struct FontSetDeleter {
    void operator()(FcFontSet *set) const { FcFontSetDestroy(set); }
};
struct CharSetDeleter {
    void operator()(FcCharSet *set) const { FcCharSetDestroy(set); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

const FcChar8 *Utf8(const QByteArray &text)
{
    return reinterpret_cast<const FcChar8 *>(text.constData());
}

// Both substitutions must run before matching: the first applies the configured rules, such as
// family aliases, the second fills in what the pattern leaves open. The weight arrives on the
// OpenType scale and is converted, so 400 becomes fontconfig's 80 and 700 becomes 200.
Pattern Request(const QString &family, int weight, bool italic)
{
    Pattern pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, Utf8(family.toUtf8()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddInteger(pattern.get(), FC_WIDTH, FC_WIDTH_NORMAL);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    return pattern;
}

// The string belongs to the pattern, so it is copied out. A missing property gives an empty
// string, which Load refuses as a file name.
QString StringOf(const FcPattern *font, const char *object)
{
    FcChar8 *value = nullptr;
    if (FcPatternGetString(font, object, 0, &value) != FcResultMatch || !value) {
        return {};
    }
    return QString::fromUtf8(reinterpret_cast<const char *>(value));
}

int IntegerOf(const FcPattern *font, const char *object, int fallback)
{
    int value = fallback;
    // Leaves value alone when the property is missing, so the fallback survives.
    FcPatternGetInteger(font, object, 0, &value);
    return value;
}

bool HasCharacter(const FcPattern *font, char32_t rune)
{
    // Borrowed from the pattern, so it must not be destroyed here.
    FcCharSet *charset = nullptr;
    return FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) == FcResultMatch && FcCharSetHasChar(charset, rune);
}

} // namespace

TypefacePtr FontManager::MatchFamily(const QString &family, int weight, bool italic)
{
    const Pattern request = Request(family, weight, italic);
    FcResult result = FcResultNoMatch;
    const Pattern font(FcFontMatch(nullptr, request.get(), &result));
    if (!font) {
        return nullptr;
    }
    // Any slant other than roman counts as italic, so an oblique face is reported as italic too.
    return Load(StringOf(font.get(), FC_FILE).toUtf8(), IntegerOf(font.get(), FC_INDEX, 0),
        StringOf(font.get(), FC_FAMILY), FcWeightToOpenType(IntegerOf(font.get(), FC_WEIGHT, FC_WEIGHT_REGULAR)),
        IntegerOf(font.get(), FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN);
}

namespace {

// Where fontconfig finds a family under its own name, per (family, weight, italic); nothing when it would
// substitute another family. Kept for the process, shared by every layout: the installed fonts do not
// change under a running program, and asking fontconfig costs more than typesetting a text box.
struct ExactMatch {
    QByteArray File;
    int Index = 0;
    int Weight = 400;
    bool Italic = false;
};

std::optional<ExactMatch> FindExactFamily(const QString &family, int weight, bool italic)
{
    const Pattern request = Request(family, weight, italic);
    FcResult result = FcResultNoMatch;
    const Pattern font(FcFontMatch(nullptr, request.get(), &result));
    if (!font) {
        return std::nullopt;
    }
    bool named = false;
    FcChar8 *name = nullptr;
    // A font can carry several family names, and any of them may match. The comparison is
    // case-sensitive: "arial" does not match a font that calls itself "Arial".
    for (int i = 0; !named && FcPatternGetString(font.get(), FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        named = name && QString::fromUtf8(reinterpret_cast<const char *>(name)) == family;
    }
    if (!named) {
        return std::nullopt;
    }
    return ExactMatch{StringOf(font.get(), FC_FILE).toUtf8(), IntegerOf(font.get(), FC_INDEX, 0),
                      FcWeightToOpenType(IntegerOf(font.get(), FC_WEIGHT, FC_WEIGHT_REGULAR)),
                      IntegerOf(font.get(), FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN};
}

std::optional<ExactMatch> CachedExactFamily(const QString &family, int weight, bool italic)
{
    static std::mutex mutex;
    static std::map<std::tuple<QString, int, bool>, std::optional<ExactMatch>> matches;
    // Held through the fontconfig query, so threads asking for the same key run it once. Misses
    // are stored too, as an empty optional.
    const std::lock_guard lock(mutex);
    const auto key = std::make_tuple(family, weight, italic);
    if (const auto found = matches.find(key); found != matches.end()) {
        return found->second;
    }
    return matches.emplace(key, FindExactFamily(family, weight, italic)).first->second;
}

} // namespace

TypefacePtr FontManager::MatchExactFamily(const QString &family, int weight, bool italic)
{
    const std::optional<ExactMatch> match = CachedExactFamily(family, weight, italic);
    return match ? Load(match->File, match->Index, family, match->Weight, match->Italic) : nullptr;
}

TypefacePtr FontManager::MatchCharacter(const QString &family, int weight, bool italic, char32_t rune)
{
    return MatchCharacters(family, weight, italic, std::u32string(1, rune));
}

TypefacePtr FontManager::MatchCharacters(const QString &family, int weight, bool italic, const std::u32string &runes)
{
    const Pattern request = Request(family, weight, italic);
    const std::unique_ptr<FcCharSet, CharSetDeleter> wanted(FcCharSetCreate());
    for (const char32_t rune : runes) {
        FcCharSetAddChar(wanted.get(), rune);
    }
    FcPatternAddCharSet(request.get(), FC_CHARSET, wanted.get());
    FcResult result = FcResultNoMatch;
    // FcFalse keeps the list untrimmed. Trimming drops fonts that add no new characters: with one
    // font holding the first rune and another the second, a later font holding both could vanish.
    const std::unique_ptr<FcFontSet, FontSetDeleter> sorted(FcFontSort(nullptr, request.get(), FcFalse, nullptr, &result));
    if (!sorted) {
        return nullptr;
    }
    const auto coversAll
        = [&runes](const auto &hasCharacter) { return std::all_of(runes.begin(), runes.end(), hasCharacter); };
    for (int i = 0; i < sorted->nfont; ++i) {
        const FcPattern *font = sorted->fonts[i];
        // Checking fontconfig's character set first avoids reading fonts that cannot serve. With
        // empty runes every font passes, and the first that loads is returned.
        if (!coversAll([font](char32_t rune) { return HasCharacter(font, rune); })) {
            continue;
        }
        const TypefacePtr face = Load(StringOf(font, FC_FILE).toUtf8(), IntegerOf(font, FC_INDEX, 0),
            StringOf(font, FC_FAMILY), FcWeightToOpenType(IntegerOf(font, FC_WEIGHT, FC_WEIGHT_REGULAR)),
            IntegerOf(font, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN);
        // The loaded face must confirm every glyph itself; if it cannot, or the file did not load,
        // the next closest font is tried.
        if (face && coversAll([&face](char32_t rune) { return face->HasGlyph(rune); })) {
            return face;
        }
    }
    return nullptr;
}

TypefacePtr FontManager::FromData(QByteArray data, const Typeface &like)
{
    // These bytes have no file key, so the face stays out of m_loaded and each call builds a new
    // one.
    std::unique_ptr<Typeface::Native> native = LoadNativeFace(std::move(data), 0);
    if (!native) {
        return nullptr;
    }
    return std::make_shared<const Typeface>(std::move(native), like.FamilyName(), like.Weight(), like.Italic());
}

TypefacePtr FontManager::Load(const QByteArray &file, int index, const QString &family, int weight, bool italic)
{
    // A hit returns the face as first loaded; the family, weight and italic of this call then have
    // no effect.
    const auto key = std::make_pair(file, index);
    if (const auto found = m_loaded.find(key); found != m_loaded.end()) {
        return found->second;
    }
    QFile font(QString::fromUtf8(file));
    if (file.isEmpty() || !font.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    std::unique_ptr<Typeface::Native> native = LoadNativeFace(font.readAll(), index);
    TypefacePtr face = native ? std::make_shared<const Typeface>(std::move(native), family, weight, italic) : nullptr;
    // A file that opens but yields no face is stored as null and not read again, while one that
    // could not be opened is tried afresh next time.
    m_loaded.emplace(key, face);
    return face;
}

} // namespace quorin::pdfengine::creation
