/*
 * Names page items for messages and compares two of the same kind field by field. The base class's
 * == checks the dynamic types before it calls SameAs, which is what makes the downcasts here
 * valid.
 */
#include "engine/PdfPageItem.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace quorin::pdfengine {

QString PdfPageItem::KindName() const
{
    const char *mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, so it is released with free, not delete.
    const std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                                &std::free);
    const QString full = QString::fromUtf8(status == 0 && demangled ? demangled.get() : mangled);
    // Cuts the namespaces: "quorin::pdfengine::PdfText" becomes "PdfText".
    const qsizetype scope = full.lastIndexOf(QStringLiteral("::"));
    return scope < 0 ? full : full.mid(scope + 2);
}

bool PdfText::SameAs(const PdfPageItem &other) const
{
    const auto &text = static_cast<const PdfText &>(other);
    return Text == text.Text && X == text.X && Y == text.Y && FontSize == text.FontSize && Font == text.Font;
}

bool PdfRectangle::SameAs(const PdfPageItem &other) const
{
    const auto &rect = static_cast<const PdfRectangle &>(other);
    return X == rect.X && Y == rect.Y && Width == rect.Width && Height == rect.Height && R == rect.R && G == rect.G
        && B == rect.B;
}

} // namespace quorin::pdfengine
