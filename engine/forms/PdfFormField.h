#pragma once

#include "engine/writing/PdfFieldSpec.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace quorin::pdfengine {

// One widget of a form field, as the reader draws its own input control over it. A field with several
// widgets (a radio group) gives one record per widget, all with the same Name. Page and AnnotIndex are
// the address a PdfFieldValueEdit uses. The rectangle is in page space, corners ordered.
struct PdfFormField {
    QString Name; // fully qualified
    QString Tooltip; // the alternate name (/TU)
    writing::PdfFieldType Type = writing::PdfFieldType::Unknown;
    int Page = 0;
    int AnnotIndex = 0; // among all the page's annotations
    double Left = 0;
    double Bottom = 0;
    double Right = 0;
    double Top = 0;
    QString Value; // for check boxes and radio buttons the state name
    QString ExportValue; // the widget's on-state; check boxes and radio buttons only
    bool Checked = false;
    QStringList Options; // labels of a combo box or list box, in order
    std::vector<int> Selected; // indexes into Options
    bool ReadOnly = false;
    bool Required = false;
    bool Multiline = false; // text fields only
    bool Password = false; // text fields only
    bool Editable = false; // combo boxes only
    bool MultiSelect = false; // list boxes only

    [[nodiscard]] bool IsChoice() const noexcept;
    [[nodiscard]] bool IsToggle() const noexcept;

    friend bool operator==(const PdfFormField &, const PdfFormField &) = default;
};

} // namespace quorin::pdfengine
