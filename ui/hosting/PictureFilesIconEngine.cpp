/*
 * An icon engine that starts with just the paths and sizes of its pictures and hands a file to an
 * inner QIcon when a request first needs it. The drawing and size queries go through DecodedFor,
 * which picks the picture, adds it to that icon once and returns the icon to do the real work.
 * Listing the available sizes needs no file at all.
 */
#include "ui/hosting/PictureFilesIconEngine.h"

#include <QFile>
#include <QPainter>
#include <QtEndian>

#include <algorithm>

namespace quorin::ui::hosting {

namespace {

qint64 Area(const QSize &size)
{
    // Widened before multiplying: 65536 by 65536, which PngSize lets through, is 2^32 and would
    // overflow an int.
    return qint64(size.width()) * size.height();
}

} // namespace

// The flags are sized from m_pictures after the move, so m_pictures must be declared before
// m_decoded in the class.
PictureFilesIconEngine::PictureFilesIconEngine(std::vector<Picture> pictures)
    : m_pictures(std::move(pictures))
    , m_decoded(m_pictures.size(), false)
{ }

QSize PictureFilesIconEngine::PngSize(const QString &path)
{
    // The signature, then the IHDR chunk's length and type, then its width and height (big-endian).
    static constexpr char signature[] = "\x89PNG\r\n\x1a\n";
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray head = file.read(24);
    if (head.size() < 24 || !head.startsWith(QByteArrayView(signature, 8)) || head.mid(12, 4) != "IHDR") {
        return {};
    }
    const auto width = qFromBigEndian<quint32>(head.constData() + 16);
    const auto height = qFromBigEndian<quint32>(head.constData() + 20);
    // A side of 65536 passes and 65537 does not, which also keeps the conversion to int in range.
    // The invalid size returned otherwise makes AppIcon ask QImageReader instead.
    constexpr quint32 largest = 1U << 16;
    if (width == 0 || height == 0 || width > largest || height > largest) {
        return {};
    }
    return QSize(int(width), int(height));
}

QIconEngine *PictureFilesIconEngine::clone() const
{
    return new PictureFilesIconEngine(*this);
}

QString PictureFilesIconEngine::key() const
{
    return QStringLiteral("PictureFilesIconEngine");
}

bool PictureFilesIconEngine::isNull()
{
    return m_pictures.empty();
}

QList<QSize> PictureFilesIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    // Like addFile without a mode or state: every picture is the normal, off one.
    QList<QSize> sizes;
    if (mode == QIcon::Normal && state == QIcon::Off) {
        for (const Picture &picture : m_pictures) {
            sizes.append(picture.Size);
        }
    }
    return sizes;
}

QSize PictureFilesIconEngine::actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return DecodedFor(size).actualSize(size, mode, state);
}

QPixmap PictureFilesIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return DecodedFor(size).pixmap(size, mode, state);
}

QPixmap PictureFilesIconEngine::scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale)
{
    // The picture is picked by the scaled size, so 32 by 32 at scale 2 looks for 64 by 64, while
    // the inner icon receives size and scale separately.
    return DecodedFor(size * scale).pixmap(size, scale, mode, state);
}

void PictureFilesIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal scale = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
    DecodedFor(rect.size() * scale).paint(painter, rect, Qt::AlignCenter, mode, state);
}

const QIcon &PictureFilesIconEngine::DecodedFor(const QSize &size)
{
    if (m_pictures.empty()) {
        return m_icon;
    }
    // The smallest picture at least as large as the request, else the largest: QIcon's own choice, so
    // the decoded subset always holds the picture the full icon would have used.
    const qint64 wanted = Area(size);
    // With pictures of 16, 32 and 64 pixels square, a request for 24 by 24 (area 576) takes the 32
    // one (1024); a request for 100 by 100 finds none large enough, leaves best at end() and falls
    // back to the 64 one. Areas alone are compared, not shapes, and the first of two equal
    // pictures wins.
    auto best = m_pictures.end();
    auto largest = m_pictures.begin();
    for (auto it = m_pictures.begin(); it != m_pictures.end(); ++it) {
        if (Area(it->Size) >= wanted && (best == m_pictures.end() || Area(it->Size) < Area(best->Size))) {
            best = it;
        }
        if (Area(it->Size) > Area(largest->Size)) {
            largest = it;
        }
    }
    const auto chosen = best != m_pictures.end() ? best : largest;
    const auto index = std::size_t(chosen - m_pictures.begin());
    // Without this flag, each repaint would add the same file to the icon again.
    if (!m_decoded[index]) {
        m_decoded[index] = true;
        m_icon.addFile(chosen->Path, chosen->Size);
    }
    return m_icon;
}

} // namespace quorin::ui::hosting
