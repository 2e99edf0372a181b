#pragma once

#include "engine/writing/PdfObject.h"
#include "engine/writing/PdfReadLimits.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>
#include <list>
#include <memory>
#include <optional>
#include <vector>

namespace quorin::pdfengine::writing {

class PdfEncryption;
class PdfParser;

// Reads a whole PDF file held in memory: finds the newest cross-reference section, follows the chain of
// older ones (classic tables, cross-reference streams and hybrids), opens the standard security handler
// for an encrypted file, and hands out objects by number, lazily and cached, decrypted as they are read.
// It never changes the bytes; changes go out as an incremental update. The repairs are a stream whose
// "Length" is wrong, and a table rebuilt from the objects in the body when the cross-reference data that
// "startxref" points at cannot be read.
//
// Everything it reads is untrusted: offsets and lengths are checked against the data, recursion and
// loops are bounded, each cross-reference stream is read once, and the inflated data and the map entries
// are bounded as a whole (PdfReadLimits), so a hostile file fails with an error instead of hanging or
// exhausting memory. Failures: InvalidDataException (or FormatException for a malformed
// number) for a damaged file, PdfException for a password or security problem. One thread at a time;
// objects handed out are shared with the cache, so a caller copies one before changing it.
class PdfFile
{
public:
    // password: none for an unencrypted file (an encrypted one then fails with PasswordRequired); the
    // user or the owner password otherwise (an empty one is a password too).
    explicit PdfFile(
        QByteArray data, const std::optional<QString> &password = std::nullopt, const PdfReadLimits &limits = {});
    ~PdfFile();
    PdfFile(const PdfFile &) = delete;
    PdfFile &operator=(const PdfFile &) = delete;

    [[nodiscard]] const QByteArray &Data() const { return m_data; }
    // The offset written after the last "startxref".
    [[nodiscard]] qint64 StartXref() const { return m_startXref; }
    // The newest section's trailer (a cross-reference stream's dictionary).
    [[nodiscard]] const std::shared_ptr<PdfDictionary> &Trailer() const { return m_trailer; }
    // The first free object number for new objects.
    [[nodiscard]] qint32 Size() const { return m_size; }
    [[nodiscard]] bool UsesXrefStream() const { return m_usesXrefStream; }
    // The security handler, or null for an unencrypted file.
    [[nodiscard]] const std::shared_ptr<const PdfEncryption> &Security() const { return m_security; }
    // The catalog reference; throws when the trailer has none.
    [[nodiscard]] std::shared_ptr<PdfReference> Root() const;

    // The object with that number (the generation is ignored), PdfNull for an unknown or free number.
    [[nodiscard]] PdfObjectPtr Get(qint32 number) const;
    [[nodiscard]] PdfObjectPtr Get(const PdfReference &reference) const;
    // Follows references at most 32 times; a longer chain (or a cycle) gives back a reference.
    [[nodiscard]] PdfObjectPtr Resolve(const PdfObjectPtr &object) const;
    // The resolved object as a dictionary (a stream's own dictionary), or null.
    [[nodiscard]] std::shared_ptr<PdfDictionary> Dict(const PdfObjectPtr &object) const;
    // The stream's data with its Flate filters and PNG predictors undone; other filters throw.
    [[nodiscard]] QByteArray Decode(const PdfStream &stream) const;
    // The page's content streams decoded and joined by line breaks; nothing when one cannot be decoded.
    [[nodiscard]] std::optional<QByteArray> PageContent(const PdfDictionary &page) const;
    // The page objects in document order. Each tree node is visited once, so a cyclic tree ends quickly.
    [[nodiscard]] std::vector<std::shared_ptr<PdfReference>> PageReferences() const;
    [[nodiscard]] qint32 GenerationOf(qint32 number) const;
    // Object numbers whose cross-reference entry (or their object stream's) lies at or after offset.
    [[nodiscard]] std::vector<qint32> ObjectsWrittenAfter(qint64 offset) const;
    // Terse notes about what was recovered from (a stream length that was wrong), for the log.
    [[nodiscard]] const QStringList &Problems() const { return m_problems; }
    // The work done so far, against the limits the file was opened with.
    [[nodiscard]] PdfReadCounts Counts() const;

private:
    struct Location {
        qint64 Offset = -1; // in Data; -1 when the object is not in the body
        qint32 Stream = -1; // the object stream holding it, -1 when none
        qint32 Index = 0;   // its index there as a cross-reference stream lists it; recorded only
        qint32 Generation = 0;
    };
    struct ObjectStream;
    struct CachedObjectStream {
        std::shared_ptr<const ObjectStream> Stream;
        std::list<qint32>::iterator Use; // its place in m_objectStreamUse
    };
    struct Section {
        std::shared_ptr<PdfDictionary> Trailer;
        bool IsStream = false;
    };

    // Opening.
    [[nodiscard]] qint64 FindStartXref() const;
    void ReadChain(qint64 start);
    [[nodiscard]] Section ReadSection(qint64 offset);
    [[nodiscard]] std::shared_ptr<PdfDictionary> ReadClassicSection(qint64 offset);
    [[nodiscard]] std::shared_ptr<PdfDictionary> ReadXrefStream(qint64 offset);
    void ReadXrefRows(const PdfDictionary &dictionary, const QByteArray &rows);
    void AddLocation(qint64 number, const Location &location);
    [[nodiscard]] bool MapIsFull();
    void Rebuild();
    void ReadLastXrefStream(const std::vector<qint64> &offsets);
    void ResetMap();
    void OpenSecurity(const QString &password);
    void ComputeSize();

    // Objects.
    [[nodiscard]] PdfObjectPtr Load(qint32 number, const Location &location) const;
    [[nodiscard]] PdfObjectPtr ReadIndirect(qint64 offset) const;
    [[nodiscard]] QByteArray ReadStreamData(PdfParser &parser, const PdfDictionary &dictionary, qint32 number) const;
    [[nodiscard]] PdfObjectPtr DecryptStrings(const PdfObjectPtr &object, qint32 number, qint32 generation) const;
    [[nodiscard]] PdfObjectPtr ReadFromObjectStream(qint32 streamNumber, qint32 number) const;
    [[nodiscard]] std::shared_ptr<const ObjectStream> LoadObjectStream(qint32 streamNumber) const;
    [[nodiscard]] std::shared_ptr<const ObjectStream> DecodeObjectStream(qint32 streamNumber) const;
    void CacheObjectStream(qint32 streamNumber, std::shared_ptr<const ObjectStream> stream) const;
    [[nodiscard]] QByteArray Decode(const PdfStream &stream, qsizetype limit) const;
    void WalkPages(const PdfObjectPtr &node, int depth, QSet<qint32> &visited,
                   std::vector<std::shared_ptr<PdfReference>> &pages) const;

    QByteArray m_data;
    PdfReadLimits m_limits;
    qint64 m_startXref = 0;
    std::shared_ptr<PdfDictionary> m_trailer;
    qint32 m_size = 1;
    bool m_usesXrefStream = false;
    std::shared_ptr<const PdfEncryption> m_security;
    qint32 m_encryptNumber = -1; // the encryption dictionary's object, never decrypted
    QHash<qint32, Location> m_locations;
    std::vector<qint32> m_locationOrder; // the map's insertion order, newest section first
    // Cross-reference streams already read, by offset: many sections of a hybrid file may name one.
    QHash<qint64, std::shared_ptr<PdfDictionary>> m_xrefStreams;
    bool m_mapFull = false;

    // Reading fills these caches on demand, so the const readers change them.
    mutable QHash<qint32, PdfObjectPtr> m_objects;
    mutable QHash<qint32, CachedObjectStream> m_objectStreams;
    mutable std::list<qint32> m_objectStreamUse; // cached object streams, most recently used first
    mutable qsizetype m_objectStreamBytes = 0; // decoded bytes held in the cache
    mutable QHash<qint32, std::exception_ptr> m_objectStreamFailures; // object streams that could not be read
    mutable PdfReadCounts m_counts;
    // Objects being read right now: a stream whose "Length" or object stream leads back to itself
    // would otherwise recurse without end.
    mutable QSet<qint32> m_reading;
    mutable QStringList m_problems;
};

} // namespace quorin::pdfengine::writing
