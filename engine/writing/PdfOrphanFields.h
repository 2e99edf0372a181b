#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorin::pdfengine::writing::PdfOrphanFields {

// Removes from the interactive form the fields that no page shows any more, after annotations were taken
// off pages (a redaction removes the widgets under its areas). A widget of the field tree that no page's
// "Annots" lists is cut from its parent's "Kids" (or from "Fields" at the top); a field whose kids were
// all cut goes the same way, up to "Fields", and leaves the calculation order. A field that keeps at least
// one widget keeps its value: that widget is still on a page; only a button group whose chosen state only cut
// buttons show loses that choice (its value becomes "Off" and such a default value goes). When no field is
// left, the catalog loses the form altogether. Nothing else changes. Used after a redaction and after
// flattening, which both take widgets off pages.
//
// The cut objects stay in the file's earlier revision, so the caller rewrites the result without
// unreferenced objects afterwards. Returns pdf itself when nothing is cut, else pdf with one incremental
// update. An encrypted file is opened with password (the empty one when none is given) and the update is
// encrypted under the file's key; a wrong password fails with PdfException (PasswordRequired), and a
// damaged file with InvalidDataException.
[[nodiscard]] QByteArray Remove(const QByteArray &pdf, const std::optional<QString> &password = std::nullopt);

} // namespace quorin::pdfengine::writing::PdfOrphanFields
