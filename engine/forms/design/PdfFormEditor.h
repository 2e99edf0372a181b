#pragma once

#include "engine/edits/PdfPageEdit.h"

#include <QByteArray>

#include <vector>

namespace quorin::pdfengine {

// Adds, changes and deletes interactive form fields. PDFium fills forms but cannot create fields, so
// these edits run on the engine's own reader and incremental writer: every edit becomes one
// incremental update appended to the bytes it was given, and earlier revisions (and their signatures)
// stay intact. Check boxes and radio buttons get simple appearances of their own; text, choice and
// signature fields are left to the viewer, and the form is marked as needing appearances. Which edits
// belong here is decided by IsFormEdit (PdfPageEdit.h).
class PdfFormEditor
{
public:
    // Bits of a field's "Ff".
    static constexpr qint64 FlagReadOnly = 1;
    static constexpr qint64 FlagRequired = 2;
    static constexpr qint64 FlagMultiline = 4096;
    static constexpr qint64 FlagNoToggleToOff = 16384;
    static constexpr qint64 FlagRadio = 32768;
    static constexpr qint64 FlagCombo = 131072;
    static constexpr qint64 FlagEdit = 262144;

    PdfFormEditor() = delete;

    // Applies the field-design edits in order, each on the bytes the previous one wrote, and returns
    // the final bytes. pdf must not be encrypted (PdfException PasswordRequired otherwise). The first
    // failing edit ends the call with its PdfException (or the reader's InvalidDataException for a
    // damaged file) and nothing is returned, so the caller keeps the bytes it had. An edit of another
    // kind is a caller's mistake (ArgumentException).
    [[nodiscard]] static QByteArray Apply(const QByteArray &pdf, const std::vector<PdfPageEdit> &edits);
};

} // namespace quorin::pdfengine
