#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorin::pdfengine::writing::PdfXfa {

// Drops the XFA form description from a hybrid form (an interactive form that also carries "XFA"), after
// its fields were filled here. Field values are written into the fields only; the XFA datasets would
// still hold the old ones, and an XFA-aware reader shows those. Without XFA every reader shows the fields.
//
// Returns pdf itself when its form has no XFA, else pdf with one incremental update whose form has no
// "XFA" entry (the caller may rewrite the result without unreferenced objects). An encrypted file is
// opened with password (the empty one when none is given) and the update is encrypted under its key; a
// wrong password fails with PdfException (PasswordRequired), and a damaged file with InvalidDataException.
[[nodiscard]] QByteArray Remove(const QByteArray &pdf, const std::optional<QString> &password = std::nullopt);

} // namespace quorin::pdfengine::writing::PdfXfa
