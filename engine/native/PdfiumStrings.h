#pragma once

// Text across the PDFium boundary. PDFium hands text out in two calls: the first, with no buffer,
// returns the size in bytes including the terminator; the second fills a buffer of that size. Only
// the PDFium wrapper includes this file.

#include "engine/native/PdfiumTypes.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorin::pdfengine::native {

// A UTF-16 result (two bytes a unit, two for the terminator). read(buffer, length) is the PDFium
// call; a first answer of 2 bytes or less is the empty string and is not asked for again.
template<typename Read>
[[nodiscard]] QString ReadWideString(Read read)
{
    const unsigned long size = read(nullptr, 0);
    if (size <= 2) {
        return {};
    }
    QString text(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    const unsigned long written = read(text.data(), static_cast<unsigned long>(text.size()) * 2);
    // PDFium may write less the second time (never more: it knows the buffer's length).
    const qsizetype units = written >= 2 && written <= size ? static_cast<qsizetype>((written - 2) / 2) : 0;
    text.truncate(units);
    return text;
}

// A byte result with a one-byte terminator (ASCII or UTF-8 by the function).
template<typename Read>
[[nodiscard]] QByteArray ReadByteString(Read read)
{
    const auto size = read(nullptr, 0);
    if (size <= 1) {
        return {};
    }
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    const auto written = read(bytes.data(), size);
    bytes.truncate(written >= 1 && written <= size ? static_cast<qsizetype>(written - 1) : 0);
    return bytes;
}

// A key, name or password as NUL-terminated UTF-8 that lives as long as this object; an absent text
// is passed as a null pointer.
class Utf8Argument
{
public:
    explicit Utf8Argument(const std::optional<QString> &text)
        : m_bytes(text ? std::optional<QByteArray>(text->toUtf8()) : std::nullopt)
    {
    }
    explicit Utf8Argument(const QString &text)
        : m_bytes(text.toUtf8())
    {
    }

    [[nodiscard]] FPDF_BYTESTRING Get() const noexcept { return m_bytes ? m_bytes->constData() : nullptr; }

private:
    std::optional<QByteArray> m_bytes;
};

// Content text as NUL-terminated UTF-16, pointing into the caller's string for the duration of a call.
[[nodiscard]] inline FPDF_WIDESTRING WideArgument(const QString &text) noexcept
{
    return reinterpret_cast<FPDF_WIDESTRING>(text.utf16());
}

} // namespace quorin::pdfengine::native
