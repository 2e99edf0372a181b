#pragma once

#include <QByteArray>

namespace quorin::pdfengine::writing::PdfOrphanFields {

// Removes from the interactive form the fields that no page shows any more, after annotations were taken
// off pages (a redaction removes the widgets under its areas). A widget of the field tree that no page's
// "Annots" lists is cut from its parent's "Kids" (or from "Fields" at the top); a field whose kids were
// all cut goes the same way, up to "Fields", and leaves the calculation order. A field that keeps at least
// one widget keeps its value: that widget is still on a page. Nothing else changes.
//
// The cut objects stay in the file's earlier revision, so the caller rewrites the result without
// unreferenced objects afterwards. Returns pdf itself when nothing is cut, else pdf with one incremental
// update. An encrypted file is opened with the empty password, as the rewrite opens it; any other
// password fails with PdfException (PasswordRequired), and a damaged file with InvalidDataException.
[[nodiscard]] QByteArray Remove(const QByteArray &pdf);

} // namespace quorin::pdfengine::writing::PdfOrphanFields
