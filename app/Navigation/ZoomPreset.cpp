#include "app/Navigation/ZoomPreset.h"

#include "app/Reader/PdfTabViewModel.h"

#include <QLocale>

namespace lumivelle::reader {

ZoomPreset::ZoomPreset(QObject *parent)
    : QObject(parent)
{ }

std::optional<double> ZoomPreset::Parse(const QString &tag)
{
    // The C locale reads a point as the decimal separator; a comma is refused rather than read as a
    // thousands separator, so "1,25" is no preset at all instead of 125.
    QLocale invariant = QLocale::c();
    invariant.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = invariant.toDouble(tag.trimmed(), &ok);
    return ok ? std::optional(value) : std::nullopt;
}

void ZoomPreset::apply(QObject *tab, const QString &tag) const
{
    auto *document = qobject_cast<PdfTabViewModel *>(tab);
    const std::optional<double> factor = Parse(tag);
    if (document == nullptr || !factor) {
        return;
    }
    document->SetZoom(*factor);
}

} // namespace lumivelle::reader
