#pragma once

#include "engine/creation/Typeface.h"

#include <QString>

#include <map>
#include <string>
#include <utility>

namespace quorin::pdfengine::creation {

// The system's fonts through fontconfig. Each font file face is loaded once per manager, so two lookups that
// land on the same face give the same typeface. Used by one thread at a time.
class FontManager
{
public:
    FontManager() = default;
    FontManager(const FontManager &) = delete;
    FontManager &operator=(const FontManager &) = delete;

    // The face fontconfig picks for a family and style; it may be a substitute of another family, which the
    // caller sees in FamilyName(). Nothing only when no font at all is installed.
    [[nodiscard]] TypefacePtr MatchFamily(const QString &family, int weight, bool italic);
    // The face of exactly that family (any of the names a font gives itself) in the closest style; nothing
    // when fontconfig would substitute another family. A substitute is not loaded.
    [[nodiscard]] TypefacePtr MatchExactFamily(const QString &family, int weight, bool italic);
    // A face of that family and style, or failing that the closest one, that has a glyph for `rune`.
    [[nodiscard]] TypefacePtr MatchCharacter(const QString &family, int weight, bool italic, char32_t rune);
    // The same for a set of characters that must all come from one face (a grapheme cluster).
    [[nodiscard]] TypefacePtr MatchCharacters(
        const QString &family, int weight, bool italic, const std::u32string &runes);
    // A typeface over font bytes held in memory (a subset font), named and styled like `like`.
    [[nodiscard]] static TypefacePtr FromData(QByteArray data, const Typeface &like);

private:
    [[nodiscard]] TypefacePtr Load(const QByteArray &file, int index, const QString &family, int weight, bool italic);

    std::map<std::pair<QByteArray, int>, TypefacePtr> m_loaded;
};

} // namespace quorin::pdfengine::creation
