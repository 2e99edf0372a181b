#pragma once

#include "engine/native/PdfiumTypes.h"

#include <QByteArray>
#include <QString>

namespace quorin::pdfengine::creation {

// Building PDF content from pictures and text.
class PdfCreator
{
public:
    PdfCreator() = delete;

    // Makes jpeg the new content of an existing picture object of page, embedded in the document with
    // its DCT data stored unchanged; the object's matrix and place on the page stay. The caller holds
    // Pdfium::Sync() and created the object on the page's document. Throws PdfException(InvalidFormat)
    // "<name>: the JPEG could not be read." when PDFium refuses the data; name only serves that message.
    static void LoadJpeg(native::FPDF_PAGE page, native::FPDF_PAGEOBJECT image, const QByteArray &jpeg,
                         const QString &name);
};

} // namespace quorin::pdfengine::creation
