#pragma once

#include "engine/PdfPageGeometry.h"
#include "engine/marks/PdfMark.h"

#include <QDateTime>
#include <QString>

namespace lumivelle::signing::CertificateStamp {

// The visible part of a certificate signature: a text box at the click (its size follows its text when
// written) reading "Digitally signed by <signer>", the local date and time, and the reason when there is
// one; the location is not shown. The signature's box is then the laid-out box of this mark.
[[nodiscard]] quorin::pdfengine::PdfMark Make(
    int page, quorin::pdfengine::PdfPoint at, const QString &signer, const QString &reason, const QDateTime &when);

} // namespace lumivelle::signing::CertificateStamp
