#pragma once

#include <QString>

#include <cstdint>
#include <typeinfo>
#include <utility>

namespace quorin::pdfengine {

// Something simple to draw on a generated page. Items compare by value, and items of different kinds
// never compare equal.
class PdfPageItem
{
public:
    virtual ~PdfPageItem() = default;

    [[nodiscard]] bool operator==(const PdfPageItem &other) const
    {
        return typeid(*this) == typeid(other) && SameAs(other);
    }

    // The item's kind as its type is named ("PdfText"), for messages.
    [[nodiscard]] QString KindName() const;

protected:
    PdfPageItem() = default;
    PdfPageItem(const PdfPageItem &) = default;
    PdfPageItem &operator=(const PdfPageItem &) = default;

    // other is of this item's own type.
    [[nodiscard]] virtual bool SameAs(const PdfPageItem &other) const = 0;
};

// One line of text in one of PDFium's standard fonts, its baseline starting at (X, Y) in page space.
struct PdfText final : PdfPageItem {
    PdfText(QString text, double x, double y, float fontSize, QString font = QStringLiteral("Helvetica"))
        : Text(std::move(text))
        , X(x)
        , Y(y)
        , FontSize(fontSize)
        , Font(std::move(font))
    {
    }

    QString Text;
    double X = 0;
    double Y = 0;
    float FontSize = 0;
    QString Font;

protected:
    [[nodiscard]] bool SameAs(const PdfPageItem &other) const override;
};

// A filled rectangle without a border; (X, Y) is its lower-left corner in page space.
struct PdfRectangle final : PdfPageItem {
    PdfRectangle(double x, double y, double width, double height, std::uint8_t r, std::uint8_t g, std::uint8_t b)
        : X(x)
        , Y(y)
        , Width(width)
        , Height(height)
        , R(r)
        , G(g)
        , B(b)
    {
    }

    double X = 0;
    double Y = 0;
    double Width = 0;
    double Height = 0;
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;

protected:
    [[nodiscard]] bool SameAs(const PdfPageItem &other) const override;
};

} // namespace quorin::pdfengine
