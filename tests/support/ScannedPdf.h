#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

namespace vellix::testing {

// A word drawn into a scan and where its ink lies, in points from the top-left corner of the page.
struct ScannedWord {
    QString Text;
    QRectF Box;
};

// A white picture of a page of pageSize points at dpi.
[[nodiscard]] QImage BlankScan(QSizeF pageSize, int dpi);
// Draws each line of words in black into the scan, large and well apart, as a scanner would see print,
// and answers where every word's ink lies.
std::vector<ScannedWord> DrawScannedLines(QImage &scan, const QStringList &lines, int dpi);
// A one-page PDF of pageSize points that holds the picture only, with no text at all.
void WriteScannedPdf(const QString &path, const QImage &scan, QSizeF pageSize, int dpi);

} // namespace vellix::testing
