#pragma once

#include <QByteArray>

#include <optional>

namespace vellix::testing {

// How a JPEG's data lays out its coefficients, read from its frame header.
enum class JpegFrame {
    Sequential, // a baseline or extended sequential frame: one scan after another, block by block
    Progressive, // scans from coarse to fine
};

// The kind of the first frame header of JPEG data; none when the data is not JPEG or ends before one.
[[nodiscard]] std::optional<JpegFrame> JpegFrameOf(const QByteArray &jpeg);

} // namespace vellix::testing
