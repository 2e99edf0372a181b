#include "app/HandSignatures/HandSignature.h"

#include "app/HandSignatures/PictureDecoding.h"
#include "engine/creation/FontRoles.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QUuid>

#include <algorithm>
#include <limits>

namespace lumivelle::signing {

namespace {

// The points of a stroke: pairs while both numbers exist, so a trailing odd number is ignored.
template<typename Visit>
void ForEachPoint(const std::vector<double> &stroke, Visit visit)
{
    for (std::size_t i = 0; i + 1 < stroke.size(); i += 2) {
        visit(stroke[i], stroke[i + 1]);
    }
}

QString Number(double value)
{
    return QString::number(value, 'g', 10);
}

} // namespace

HandSignature::HandSignature()
    : Id(QUuid::createUuid().toString(QUuid::Id128))
{ }

std::optional<QPainterPath> HandSignature::PreviewGeometry(double maxWidth, double maxHeight) const
{
    if (!IsDrawn() || Strokes.empty() || Width <= 0 || Height <= 0) {
        return std::nullopt;
    }
    double minX = std::numeric_limits<double>::max();
    double minY = minX;
    double maxX = std::numeric_limits<double>::lowest();
    double maxY = maxX;
    for (const std::vector<double> &stroke : Strokes) {
        ForEachPoint(stroke, [&](double x, double y) {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        });
    }
    if (minX > maxX) {
        return std::nullopt; // no stroke holds a whole point
    }
    // One factor for both axes keeps the proportions; a range under one unit counts as one.
    const double scale = std::min(maxWidth / std::max(1.0, maxX - minX), maxHeight / std::max(1.0, maxY - minY));
    QPainterPath path;
    for (const std::vector<double> &stroke : Strokes) {
        bool first = true;
        ForEachPoint(stroke, [&](double x, double y) {
            const QPointF point((x - minX) * scale, (y - minY) * scale);
            if (first) {
                path.moveTo(point);
                first = false;
            } else {
                path.lineTo(point);
            }
        });
    }
    return path;
}

QString HandSignature::PreviewPath() const
{
    const std::optional<QPainterPath> path = PreviewGeometry(PreviewWidth, PreviewHeight);
    return path ? SvgPathData(*path) : QString();
}

std::optional<QImage> HandSignature::ImagePreview() const
{
    if (!IsImage() || !Image) {
        return std::nullopt;
    }
    return PictureDecoding::DecodeToWidth(*Image, static_cast<int>(PreviewWidth));
}

QString HandSignature::ImagePreviewUrl() const
{
    const std::optional<QImage> image = ImagePreview();
    return image ? PictureDecoding::DataUrl(*image) : QString();
}

QString HandSignature::ScriptFont()
{
    // The faces the typesetter tries for a typed signature, in its order, and its sans-serif face when none
    // is installed: the preview shows the face the placed signature is set in.
    for (const QString &role : {QStringLiteral("Hand"), QStringLiteral("Sans")}) {
        for (const QString &family : quorin::pdfengine::creation::FontRoles::Candidates(role)) {
            if (QFontDatabase::hasFamily(family)) {
                return family;
            }
        }
    }
    return QFontInfo(QFont()).family();
}

QString SvgPathData(const QPainterPath &path)
{
    QString data;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        if (!data.isEmpty()) {
            data += QLatin1Char(' ');
        }
        data += QLatin1Char(element.isMoveTo() ? 'M' : 'L') + Number(element.x) + QLatin1Char(' ') + Number(element.y);
    }
    return data;
}

} // namespace lumivelle::signing
