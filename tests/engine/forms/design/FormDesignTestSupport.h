#pragma once

#include "engine/edits/PdfPageEdit.h"
#include "engine/writing/PdfFile.h"

#include "platform/core/Json.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace vellix::testing::formdesign {

// A one-page form made by hand. Page object 3; its "Annots" is the referenced array 4 holding, by index:
// 0 a sticky note (not a widget), 1 the text field "city" with an appearance, 2 the check box "agree"
// with the on state Sure, 3 and 4 the two widgets of the text field "pair" (object 11). The form is
// object 10 and its "Fields" the referenced array 13 [city agree pair].
[[nodiscard]] QByteArray HandMadeForm();
// A one-page document without a form or annotations: catalog 1, pages 2, page 4, next free number 6.
[[nodiscard]] QByteArray PlainPage();

// Applies the edits and checks what every design must keep: the given bytes come first unchanged, one
// revision follows per edit, and qpdf --check accepts the file after each revision.
[[nodiscard]] QByteArray Designed(const QByteArray &pdf, const std::vector<quorin::pdfengine::PdfPageEdit> &edits);

// The object with that number in the newest revision, as a dictionary (a stream's dictionary).
[[nodiscard]] std::shared_ptr<quorin::pdfengine::writing::PdfDictionary> Object(
    const quorin::pdfengine::writing::PdfFile &file, qint32 number);
// The value under key written in PDF syntax ("/Tx", "(Name)", "20 0 R"), or "absent".
[[nodiscard]] QString Entry(const quorin::pdfengine::writing::PdfDictionary &dictionary, const QString &key);
// The interactive form of the newest revision, resolved.
[[nodiscard]] std::shared_ptr<quorin::pdfengine::writing::PdfDictionary> Form(
    const quorin::pdfengine::writing::PdfFile &file);
// The "fields" list of qpdf's JSON "acroform" section: one entry per widget.
[[nodiscard]] quorin::core::Json QpdfFields(const QByteArray &pdf);

} // namespace vellix::testing::formdesign
