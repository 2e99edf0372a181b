#pragma once

#include "engine/PdfRect.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorin::pdfengine::writing {

// Form-field types, numbered as PDFium numbers them; anything PDFium reports from 8 up (XFA) is Unknown.
enum class PdfFieldType : qint32 {
    Unknown = 0,
    PushButton = 1,
    CheckBox = 2,
    RadioButton = 3,
    ComboBox = 4,
    ListBox = 5,
    Text = 6,
    Signature = 7,
};

// A form field to create or change. The record validates nothing; the edit-list reader and the field
// designer do.
struct PdfFieldSpec {
    QString Name; // the partial name, trimmed before use
    PdfFieldType Type = PdfFieldType::Unknown;
    int Page = 0;
    PdfRect Rect;
    QString Tooltip;
    bool Required = false;
    bool ReadOnly = false;
    bool Multiline = false;
    std::optional<QStringList> Options; // choices of a combo box or list box, in order
    QString Value;
    double FontSize = 0; // 0 or less: automatic
    QString ExportValue;

    friend bool operator==(const PdfFieldSpec &, const PdfFieldSpec &) = default;
};

} // namespace quorin::pdfengine::writing
