#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace quorin::pdfengine::forms::FieldAppearances {

// A widget by its page (zero-based) and its index in the page's annotation list.
struct Widget {
    int Page = 0;
    int AnnotIndex = 0;

    [[nodiscard]] bool operator==(const Widget &other) const = default;
};

// Gives the text-field widgets appearances typeset by the program: the value at the field's size (its
// default appearance's, or one that fits the box when that is 0) and colour, every character drawn from
// an embedded subset of a face that has it (falling back per character as the typesetter does). The
// appearances PDFium writes use a face that is not embedded and lacks most scripts, so other readers,
// and a flattened copy, lose characters. Password, comb and turned widgets, widgets that are not text
// fields, empty values and widgets that cannot be found stay as they are.
//
// Returns pdf itself when no widget changed, else pdf with one incremental update (the form's
// NeedAppearances cleared, so that readers show these appearances). An encrypted file is opened with
// password and the update is encrypted under its key; failures are those of reading the file
// (InvalidDataException, PdfException).
[[nodiscard]] QByteArray Typeset(
    const QByteArray &pdf, const std::vector<Widget> &widgets, const std::optional<QString> &password = std::nullopt);

} // namespace quorin::pdfengine::forms::FieldAppearances
