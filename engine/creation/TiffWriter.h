#pragma once

#include <QByteArray>

#include <vector>

class QIODevice;

namespace quorin::pdfengine::creation {

// A multi-page baseline TIFF (little-endian, 8-bit RGB, one Deflate strip a page, no predictor) built
// page by page: each page is compressed as it is added and only its compressed strip is kept, so memory
// follows the compressed size rather than the page count times the raster.
class TiffWriter
{
public:
    static constexpr qint64 MaxFileBytes = 4294967295; // the format's 32-bit offsets

    // limit is the largest file allowed; below MaxFileBytes only to show the refusal without 4 GB of data.
    explicit TiffWriter(double dpi, qint64 limit = MaxFileBytes);

    // Adds a page of width x height BGRA pixels (rows of width x 4 bytes); alpha is dropped.
    // PdfException(TooLarge) when the file would pass the limit; the writer is unchanged then.
    void AddPage(const QByteArray &bgra, int width, int height);

    [[nodiscard]] int PageCount() const { return static_cast<int>(m_pages.size()); }
    // Writes the whole file to output; IOException when the device takes less.
    void WriteTo(QIODevice &output) const;

private:
    struct Page {
        QByteArray Strip;
        int Width = 0;
        int Height = 0;
    };

    [[nodiscard]] static qint64 PageBytes(const Page &page);

    quint32 m_resolution; // pixels per inch x 100
    std::vector<Page> m_pages;
    qint64 m_limit;
    qint64 m_fileBytes = 8; // the header
};

} // namespace quorin::pdfengine::creation
