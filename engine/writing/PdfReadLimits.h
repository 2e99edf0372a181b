#pragma once

#include <QtGlobal>

namespace quorin::pdfengine::writing {

// The most work one file may make the own reader do. A small hostile file can otherwise make it inflate
// the same data again and again or build maps far larger than anything the file could hold; within
// these bounds it opens, or fails with InvalidDataException, in a fixed amount of work. The defaults are
// far beyond what real files need; tests pass smaller ones.
struct PdfReadLimits {
    // Inflated cross-reference stream data of all sections together.
    qsizetype XrefBytes = qsizetype(64) * 1024 * 1024;
    // Decoded object streams kept for later lookups; the least recently used one is dropped first.
    qsizetype ObjectStreamCacheBytes = qsizetype(256) * 1024 * 1024;
    // Object-stream data inflated over the life of the file, repeated decoding after an eviction included.
    qint64 ObjectStreamBytes = qint64(512) * 1024 * 1024;
};

// What reading a file has cost so far, so that the bounds above can be checked by counting.
struct PdfReadCounts {
    int XrefStreamsDecoded = 0;
    qint64 XrefBytes = 0;
    int ObjectStreamsDecoded = 0;
    qint64 ObjectStreamBytes = 0;
    // Entries of the cross-reference map: never more than MaxMapEntries of the file's length.
    qsizetype MapEntries = 0;
};

// The most cross-reference entries a file of that many bytes can need.
[[nodiscard]] constexpr qsizetype MaxMapEntries(qsizetype fileLength)
{
    return 4 * fileLength + 1024;
}

} // namespace quorin::pdfengine::writing
