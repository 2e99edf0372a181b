#pragma once

#include "engine/writing/PdfObject.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace quorin::pdfengine::writing {

class PdfFile;

// A picture that PDFium repaints (a redaction through it, downsampling, a replaced picture) becomes a new
// object with a new dictionary, and so loses its optional-content membership ("OC"): a picture on a layer
// that is switched off would show. Page dictionaries keep their object numbers in a saved copy, so the
// pictures a page drew before and after are compared: the ones it no longer draws were replaced by the new
// ones, in the order the page draws them, and each new one takes over its original's membership. A page
// where the counts differ (a picture removed outright) is left as it is. The other entries that decide
// visibility ("SMask", "Mask", "Decode") are not carried over: the repainted pixels already have them
// applied.
namespace PdfPictureLayers {

// The pictures one page draws, in the order its content draws them, and the memberships among them.
struct PagePictures {
    std::vector<qint32> Order;
    QHash<qint32, PdfObjectPtr> Layers;
};

// By page object number, the pages that draw a picture on a layer; empty when the document has no
// optional content.
[[nodiscard]] QHash<qint32, PagePictures> Collect(const PdfFile &source);

// saved with each repainted picture given back its original's membership, as an incremental update, or
// saved itself when there is nothing to give back.
[[nodiscard]] QByteArray Restore(
    const QByteArray &saved, const QHash<qint32, PagePictures> &before, const std::optional<QString> &password);

} // namespace PdfPictureLayers

} // namespace quorin::pdfengine::writing
