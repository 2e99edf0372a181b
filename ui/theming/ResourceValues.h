#pragma once

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorin::ui::theming {

// A comma-separated font fallback list, as the tokens write it ("fonts:Inter#Inter, …, sans-serif").
struct FontFamily {
    QString Stack;

    // The installed families of the stack, in order: "fonts:Inter#Inter" names Inter, the generic
    // "sans-serif" and "monospace" name fontconfig's defaults, and families this system lacks (the
    // Windows and macOS ones) are left out. Never empty: the generic sans family closes the list.
    [[nodiscard]] QStringList InstalledFamilies() const;

    friend bool operator==(const FontFamily &, const FontFamily &) = default;
};

struct BoxShadow {
    double OffsetX = 0;
    double OffsetY = 0;
    double Blur = 0;
    double Spread = 0;
    QColor Color;
};

// A box-shadow text: shadows separated by commas, each "x y blur spread #AARRGGBB"; "none" is no shadow.
struct BoxShadows {
    QString Text;
    QList<BoxShadow> Items;

    // Throws FormatException for a text that is neither "none" nor a list of shadows.
    [[nodiscard]] static BoxShadows Parse(const QString &text);
};

// Parses "#RRGGBB" or "#AARRGGBB" (alpha first). Nothing for any other text.
[[nodiscard]] std::optional<QColor> ParseColor(const QString &text);

// Like ParseColor, for the built-in tables whose texts are known to be valid.
[[nodiscard]] QColor BuiltInColor(const char *text);

// The colour's text in the tables' notation: "#RRGGBB" when opaque, otherwise "#AARRGGBB".
[[nodiscard]] QString ColorText(const QColor &color);

} // namespace quorin::ui::theming

Q_DECLARE_METATYPE(quorin::ui::theming::FontFamily)
Q_DECLARE_METATYPE(quorin::ui::theming::BoxShadows)
