#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace quorin::pdfengine::writing::PdfRedactionTraces {

// Removes what still tells of redacted content outside the pages' content, after the pages were
// redacted and the file saved: the thumbnail picture of each redacted page, and the alternative,
// replacement and expansion texts ("Alt", "ActualText", "E") of every structure element whose marked
// content on a redacted page is gone from that page's content (and of its ancestors, whose texts stand
// for the whole subtree). A page whose content cannot be read counts as having lost all its marked
// content. pages are zero-based indexes; indexes outside the document are ignored.
//
// Returns pdf itself when nothing changes, else pdf with one incremental update (the caller rewrites the
// result without unreferenced objects afterwards). An encrypted file is opened with password (the empty
// one when none is given) and the update is encrypted under the file's key; a wrong password fails with
// PdfException (PasswordRequired), and a damaged file with InvalidDataException.
[[nodiscard]] QByteArray Remove(
    const QByteArray &pdf, const std::vector<int> &pages, const std::optional<QString> &password = std::nullopt);

} // namespace quorin::pdfengine::writing::PdfRedactionTraces
