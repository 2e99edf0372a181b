#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QList>
#include <QSize>
#include <QString>

#include <vector>

namespace quorin::ui::hosting {

// An icon made of picture files of known sizes that decodes a file only when a size near it is asked
// for. QIcon::addFile decodes every file at once (and the first decode loads every image-format
// plugin), which a window that shows one small size never needs. The chosen file is decoded into an
// ordinary QIcon, which then picks, scales and styles exactly as an icon built with addFile would.
class PictureFilesIconEngine : public QIconEngine
{
public:
    struct Picture {
        QString Path;
        QSize Size;
    };

    explicit PictureFilesIconEngine(std::vector<Picture> pictures);

    // The size in a PNG file's header, read without decoding it; an invalid size when the file cannot
    // be read or is no PNG file.
    [[nodiscard]] static QSize PngSize(const QString &path);

    QIconEngine *clone() const override;
    QString key() const override;
    bool isNull() override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;

private:
    // The decoded icon, ready for a request of size (device pixels).
    const QIcon &DecodedFor(const QSize &size);

    std::vector<Picture> m_pictures;
    std::vector<bool> m_decoded; // parallel to m_pictures
    QIcon m_icon;
};

} // namespace quorin::ui::hosting
