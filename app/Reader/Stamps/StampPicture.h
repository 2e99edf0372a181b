#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace lumivelle::reader {

// A picture ready to be a stamp: its bytes and pixel size.
struct StampPicture {
    QByteArray Bytes;
    int Width = 0;
    int Height = 0;

    // Larger files are refused before they are read.
    static constexpr qint64 MaxFileBytes = 20 * 1024 * 1024;
    // A stamp carries at most this many pixels along its longer side into the document.
    static constexpr int MaxSide = 1600;

    // Reads the picture at path for a stamp: one of at most MaxSide pixels a side keeps its own bytes and
    // format; a larger one is shrunk with the Mitchell filter to MaxSide along its longer side and
    // re-encoded as PNG. None when the file is too long, cannot be read, is not a picture, or claims more
    // pixels than the decoding cap. Blocking: for a pool thread.
    [[nodiscard]] static std::optional<StampPicture> Read(const QString &path);
};

} // namespace lumivelle::reader
