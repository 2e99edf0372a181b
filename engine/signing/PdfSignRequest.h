#pragma once

#include "engine/PdfRect.h"

#include <QString>

#include <optional>

namespace quorin::pdfengine::signing {

// Where and with which notes a certificate signature is placed.
struct PdfSignRequest {
    qint32 Page = 0; // zero-based page that carries the widget
    std::optional<PdfRect> Rect; // the visible box in page points; none for an invisible signature
    QString Reason; // each of these three is written only when not empty
    QString Location;
    QString ContactInfo;
    QString FieldName; // empty or already taken: "Signature" and the first free number

    [[nodiscard]] bool operator==(const PdfSignRequest &other) const = default;
    // "PdfSignRequest { Page = 0, Rect = , Reason = … }": an absent box is empty text.
    [[nodiscard]] QString ToString() const;
};

} // namespace quorin::pdfengine::signing
