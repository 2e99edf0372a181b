/*
 * Gives each text edit mode its fixed name.
 */
#include "engine/content/PdfTextEditMode.h"

namespace quorin::pdfengine {

QString TextEditModeName(PdfTextEditMode mode)
{
    switch (mode) {
    case PdfTextEditMode::InPlace:
        return QStringLiteral("InPlace");
    case PdfTextEditMode::StandardFont:
        return QStringLiteral("StandardFont");
    case PdfTextEditMode::Unsupported:
        return QStringLiteral("Unsupported");
    }
    // Reached only for a value outside the enumeration, which is shown as its number.
    return QString::number(static_cast<qint32>(mode));
}

} // namespace quorin::pdfengine
