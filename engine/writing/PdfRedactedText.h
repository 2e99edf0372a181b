#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>

namespace quorin::pdfengine::writing::PdfRedactedText {

// What stands in a changed string where a redacted text was.
inline constexpr char16_t Replacement[] = u"\u2588\u2588\u2588\u2588\u2588";

// Replaces texts that were redacted from the pages where the file still holds them outside the pages'
// content: bookmark titles, the document information (title, author, subject, keywords), annotation
// contents (their rich-text form is dropped), and form field values (their widgets lose the appearances
// that showed the old value, and the form asks readers to make new ones). An occurrence is found as the
// page search finds it, in any case; each becomes Replacement, and the rest of the string stays. XMP
// metadata that holds a text is removed whole. Reading is bounded (outline and field trees are walked
// once per object, at most 32 levels deep).
//
// Returns pdf itself when nothing holds any of the texts, else pdf with one incremental update (the caller
// rewrites the result without unreferenced objects afterwards). An encrypted file is opened with password
// and the update is encrypted under its key; a wrong password fails with PdfException (PasswordRequired),
// and a damaged file with InvalidDataException.
[[nodiscard]] QByteArray Remove(
    const QByteArray &pdf, const QSet<QString> &texts, const std::optional<QString> &password = std::nullopt);

} // namespace quorin::pdfengine::writing::PdfRedactedText
