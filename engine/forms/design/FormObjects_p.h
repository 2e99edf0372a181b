#pragma once

#include "engine/PdfException.h"
#include "engine/PdfRect.h"
#include "engine/forms/design/PdfFormEditor.h"
#include "engine/writing/PdfFieldSpec.h"
#include "engine/writing/PdfObject.h"

#include <QString>

#include <memory>
#include <vector>

// Short constructors for the objects the form designer writes, so its dictionaries read as key/value lists.
namespace quorin::pdfengine::formdesign {

[[nodiscard]] inline std::shared_ptr<writing::PdfName> Name(const QString &value)
{
    return std::make_shared<writing::PdfName>(value);
}

[[nodiscard]] inline std::shared_ptr<writing::PdfString> Text(const QString &value)
{
    return writing::PdfString::Text(value);
}

[[nodiscard]] inline std::shared_ptr<writing::PdfNumber> Integer(qint64 value)
{
    return writing::PdfNumber::Of(value);
}

// A number of an entry such as "Ff", or 0 when it is absent or not a number.
[[nodiscard]] inline qint64 IntegerOf(const writing::PdfObjectPtr &value)
{
    const auto number = writing::As<writing::PdfNumber>(value);
    return number ? number->Integer() : 0;
}

// The designer's refusals all carry the engine's general error code.
[[noreturn]] inline void Fail(const QString &message)
{
    throw PdfException(PdfError::Unknown, message);
}

// The "Ff" bits a specification asks for.
[[nodiscard]] inline qint64 Flags(const writing::PdfFieldSpec &spec)
{
    return (spec.ReadOnly ? PdfFormEditor::FlagReadOnly : 0) | (spec.Required ? PdfFormEditor::FlagRequired : 0);
}

// A rectangle as PDF writes it: left, bottom, right, top.
[[nodiscard]] inline std::shared_ptr<writing::PdfArray> Rect(const PdfRect &rect)
{
    return std::make_shared<writing::PdfArray>(std::vector<writing::PdfObjectPtr> {
        std::make_shared<writing::PdfNumber>(rect.Left), std::make_shared<writing::PdfNumber>(rect.Bottom),
        std::make_shared<writing::PdfNumber>(rect.Right), std::make_shared<writing::PdfNumber>(rect.Top)});
}

} // namespace quorin::pdfengine::formdesign
