#pragma once

#include "engine/forms/PdfFormField.h"
#include "engine/writing/PdfFieldSpec.h"

#include <QSet>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

namespace lumivelle::reader::FieldDesignRules {

// The six field tools are the reader's tools 13 to 18: text, check box, radio button, drop-down, list and
// signature field.
constexpr int FirstFieldTool = 13;
constexpr int LastFieldTool = 18;

[[nodiscard]] bool IsFieldTool(int tool);
// The type a field tool creates; any other value gives a text field.
[[nodiscard]] quorin::pdfengine::writing::PdfFieldType FieldTypeOf(int tool);
// The size in points of a field placed by a click.
[[nodiscard]] QSizeF ClickSize(quorin::pdfengine::writing::PdfFieldType type);
// The string key of a type's name prefix ("pdf.field.prefix.text").
[[nodiscard]] QString PrefixKey(quorin::pdfengine::writing::PdfFieldType type);

// prefix followed by the first number from first to last that gives a name not in names; none when every
// one is taken.
[[nodiscard]] std::optional<QString> FreeName(const QString &prefix, const QSet<QString> &names, int first, int last);
// The name of a copy: the name without its trailing digits (and the white space before them), else the
// whole name, followed by the first free number from 2.
[[nodiscard]] std::optional<QString> CopyName(const QString &name, const QSet<QString> &names);
// The first of choice(1), choice(2), … choice(1000) whose state name (ExportKey) no value in used has.
[[nodiscard]] std::optional<QString> FreeChoice(const std::function<QString(int)> &choice, const QSet<QString> &used);
// The state name a document gives an export value: its letters, digits, '-' and '_' ("Choice 1" is saved
// as "Choice1"), so that two values that differ only otherwise are one state.
[[nodiscard]] QString ExportKey(const QString &value);

// Where a copy of a field goes: 8 points below it, else (off the page's bottom) 8 points to its right.
[[nodiscard]] quorin::pdfengine::PdfRect CopyRect(const quorin::pdfengine::PdfFormField &field);

// The widget described anew (for a move, resize or copy): its settings, no value, the given rectangle
// and text size.
[[nodiscard]] quorin::pdfengine::writing::PdfFieldSpec SpecOf(
    const quorin::pdfengine::PdfFormField &field, const quorin::pdfengine::PdfRect &rect, double fontSize);

// Width and height in points from "180 × 20", "180x20", "180;20", "180*20" or "180 20", each number in the
// current locale and between 4 and 2000; none for anything else.
[[nodiscard]] std::optional<QSizeF> TryParseSize(const QString &text);
// The prompt's text for a size: both numbers rounded (half to even), joined by " × ".
[[nodiscard]] QString SizeText(double width, double height);

} // namespace lumivelle::reader::FieldDesignRules
