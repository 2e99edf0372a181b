/*
 * Makes a PDF page that is only a picture, with the place of each word known. BlankScan gives the
 * page, DrawScannedLines draws on it, and WriteScannedPdf saves it; all three need the same dpi,
 * or boxes and picture no longer fit the page.
 */
#include "tests/support/ScannedPdf.h"

#include <QFont>
#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace vellix::testing {

QImage BlankScan(QSizeF pageSize, int dpi)
{
    QImage scan(qRound(pageSize.width() * dpi / 72), qRound(pageSize.height() * dpi / 72), QImage::Format_RGB32);
    scan.fill(Qt::white);
    return scan;
}

std::vector<ScannedWord> DrawScannedLines(QImage &scan, const QStringList &lines, int dpi)
{
    // At 300 dpi, 600 pixels are 144 points.
    const auto toPoints = [dpi](double pixels) { return pixels * 72.0 / dpi; };
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(70);
    const QFontMetrics metrics(font);
    QPainter painter(&scan);
    painter.setFont(font);
    painter.setPen(Qt::black);
    std::vector<ScannedWord> words;
    int baseline = 400;
    for (const QString &line : lines) {
        int x = 200;
        for (const QString &text : line.split(u' ')) {
            painter.drawText(x, baseline, text);
            // tightBoundingRect is relative to the pen position, so it is moved to where the word
            // was drawn.
            const QRect ink = metrics.tightBoundingRect(text).translated(x, baseline);
            words.push_back({text,
                QRectF(toPoints(ink.left()), toPoints(ink.top()), toPoints(ink.width()), toPoints(ink.height()))});
            x += metrics.horizontalAdvance(text + u' ');
        }
        baseline += 200;
    }
    return words;
}

void WriteScannedPdf(const QString &path, const QImage &scan, QSizeF pageSize, int dpi)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(pageSize, QPageSize::Point));
    writer.setPageMargins(QMarginsF());
    // At this resolution one painter unit is one scan pixel, so the picture fills the page
    // unscaled.
    writer.setResolution(dpi);
    QPainter painter(&writer);
    painter.drawImage(QRect(QPoint(0, 0), scan.size()), scan);
}

} // namespace vellix::testing
