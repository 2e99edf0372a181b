#pragma once

#include <QObject>
#include <QVariant>

#include <optional>

namespace lumivelle::reader {

// A namespace of its own, so that its meta-object (and the QML type over it) holds this enumeration alone.
namespace MarkTools {
Q_NAMESPACE

// The reader's pointer tools. The values are fixed: the ribbon's tool toggles name them, and the view
// compares the reader's current tool with them.
enum class MarkTool {
    Select = 0, // click selects; drag moves or resizes the selected item
    Text = 1, // click opens a text-box editor
    Note = 2, // click opens a note editor
    Highlight = 3, // drag selects text, release marks it
    Underline = 4,
    StrikeOut = 5,
    Pen = 6, // freehand drag: one ink mark
    Rectangle = 7,
    Ellipse = 8,
    Line = 9,
    Arrow = 10, // drag from tail to point
    Signature = 11, // click places the pending hand signature, stamp or certificate box
    Redact = 12, // drag marks an area for redaction
    FieldText = 13,
    FieldCheck = 14,
    FieldRadio = 15,
    FieldCombo = 16,
    FieldList = 17,
    FieldSignature = 18,
    Link = 19,
};
Q_ENUM_NS(MarkTool)

} // namespace MarkTools

using MarkTools::MarkTool;

// The highest tool value; every value from Select to it is a tool.
constexpr int LastMarkTool = static_cast<int>(MarkTool::Link);

// Whether the tool makes a form field from a drag.
[[nodiscard]] constexpr bool IsFieldTool(MarkTool tool)
{
    return tool >= MarkTool::FieldText && tool <= MarkTool::FieldSignature;
}

// Whether the tool marks text that a drag selects.
[[nodiscard]] constexpr bool IsMarkupTool(MarkTool tool)
{
    return tool == MarkTool::Highlight || tool == MarkTool::Underline || tool == MarkTool::StrikeOut;
}

// The tool that a command parameter names: its value (a number, or decimal text) or its member name
// ("Rectangle"); nothing for anything else.
[[nodiscard]] std::optional<MarkTool> MarkToolFrom(const QVariant &value);

} // namespace lumivelle::reader
