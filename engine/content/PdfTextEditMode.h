#pragma once

#include <QString>

namespace quorin::pdfengine {

// How a change to a text object's text would be carried out.
enum class PdfTextEditMode : qint32 {
    InPlace = 0,      // the document's own font has every letter needed
    StandardFont = 1, // the text is Latin-1: the object is replaced by one in Helvetica
    Unsupported = 2,  // neither: the user must add a text box instead
};

// The member's name ("InPlace"), as the worker's text-edit-mode tool answers.
[[nodiscard]] QString TextEditModeName(PdfTextEditMode mode);

} // namespace quorin::pdfengine
