#pragma once

#include "engine/PdfException.h"
#include "platform/core/Errors.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace vellix::fuzz {

// The fuzzer's bytes as a QByteArray that owns a copy, so that reading past the end is caught.
inline QByteArray Bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Runs one input and swallows only the failures the reader documents for bad input: anything else
// (another exception, a crash, a sanitiser report) is a finding.
template <typename Work>
void OnlyDocumentedFailures(Work &&work)
{
    try {
        work();
    } catch (const quorin::core::InvalidDataException &) {
    } catch (const quorin::core::FormatException &) {
    } catch (const quorin::pdfengine::PdfException &) {
    }
}

} // namespace vellix::fuzz
