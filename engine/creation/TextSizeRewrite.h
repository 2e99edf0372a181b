#pragma once

#include <QByteArray>

namespace quorin::pdfengine::creation::TextSizeRewrite {

// Cairo sets every font at size 1 ("/f-0-0 1 Tf") and scales the text matrix to the real size
// ("22 0 0 -22 72 90 Tm"). The page looks right, but readers that take the size from Tf (PDFium among
// them) then see every size as 1, and headings cannot be told from body text. This rewrites a content
// stream so that the text matrix keeps only the direction and the stretch of the text (its vertical
// scale divided out) and Tf carries the real size: "1 0 0 -1 72 90 Tm /f-0-0 22 Tf". Td offsets are
// scaled to match, and TJ adjustments need no change, being relative to the font size. What is drawn
// stays exactly where it was.
//
// Only the text operators Cairo writes are understood. A stream with others whose meaning the change
// would alter (TL, T*, ', ", Tc, Tw, Ts), or with an inline image, comes back unchanged, as does a stream
// that cannot be read.
[[nodiscard]] QByteArray SizeInTf(const QByteArray &content);

// A whole PDF that this application has just written, each page's content rewritten by SizeInTf and the
// file written anew without the streams it replaced. Failures are those of reading the file
// (InvalidDataException) and of rewriting it (IOException).
[[nodiscard]] QByteArray SizeInTfOfPages(const QByteArray &pdf);

} // namespace quorin::pdfengine::creation::TextSizeRewrite
