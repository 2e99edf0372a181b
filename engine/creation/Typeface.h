#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace quorin::pdfengine::creation {

// One face of a font file (a collection member included), loaded once for shaping and drawing. Immutable;
// shared between the font caches of a layout and the glyph runs that draw with it.
class Typeface
{
public:
    struct Native; // the FreeType, HarfBuzz and Cairo handles, defined by the font binding

    Typeface(std::unique_ptr<Native> native, QString familyName, int weight, bool italic);
    ~Typeface();
    Typeface(const Typeface &) = delete;
    Typeface &operator=(const Typeface &) = delete;

    [[nodiscard]] const QString &FamilyName() const { return m_familyName; }
    [[nodiscard]] int Weight() const { return m_weight; } // OpenType scale: 400 regular, 700 bold
    [[nodiscard]] bool Italic() const { return m_italic; }
    // The whole font file (for a collection, the whole collection) and the face's index in it.
    [[nodiscard]] const QByteArray &FontData() const;
    [[nodiscard]] int CollectionIndex() const;
    [[nodiscard]] bool HasGlyph(char32_t rune) const;
    // Colour glyphs reach a PDF as pictures, which carry no text of their own.
    [[nodiscard]] bool HasColorGlyphs() const;
    [[nodiscard]] const Native &Handles() const { return *m_native; }

private:
    std::unique_ptr<Native> m_native;
    QString m_familyName;
    int m_weight;
    bool m_italic;
};

using TypefacePtr = std::shared_ptr<const Typeface>;

} // namespace quorin::pdfengine::creation
