#include "engine/writing/PdfFile.h"

#include "engine/PdfException.h"
#include "engine/writing/NumberParsing.h"
#include "engine/writing/PdfEncryption.h"
#include "engine/writing/PdfFile_p.h"
#include "engine/writing/PdfParser.h"
#include "engine/writing/StreamFilters.h"
#include "platform/core/Errors.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>

namespace quorin::pdfengine::writing {

namespace {

constexpr qsizetype tailLength = 2048;
constexpr int maxSections = 10000; // offsets visited, this one included
constexpr int maxFieldWidth = 8;   // a cross-reference field wider than 64 bits cannot be an offset

quint64 BigEndian(const char *bytes, int width)
{
    quint64 value = 0;
    for (int i = 0; i < width; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    }
    return value;
}

qint32 ClampToInt32(quint64 value)
{
    return qint32(qMin<quint64>(value, quint64(std::numeric_limits<qint32>::max())));
}

std::vector<qint64> NumbersOf(const PdfArray &array)
{
    std::vector<qint64> numbers;
    numbers.reserve(array.Items().size());
    for (const PdfObjectPtr &item : array.Items()) {
        const auto number = As<PdfNumber>(item);
        if (!number) {
            throw Damaged(QStringLiteral("Invalid cross-reference stream."));
        }
        numbers.push_back(number->Integer());
    }
    return numbers;
}

} // namespace

core::InvalidDataException Damaged(const QString &sentence)
{
    return core::InvalidDataException(sentence);
}

PdfFile::PdfFile(QByteArray data, const std::optional<QString> &password, const PdfReadLimits &limits)
    : m_data(std::move(data))
    , m_limits(limits)
{
    if (m_data.size() > std::numeric_limits<qint32>::max()) {
        throw Damaged(QStringLiteral("The file is too large to be read this way."));
    }
    m_startXref = FindStartXref();
    try {
        ReadChain(m_startXref);
    } catch (const core::InvalidDataException &) {
        Rebuild();
    } catch (const core::FormatException &) {
        Rebuild();
    }
    if (m_trailer->Has(u"Encrypt")) {
        if (!password) {
            throw PdfException(PdfError::PasswordRequired,
                               QStringLiteral("This document is protected: its password is needed to change it."));
        }
        OpenSecurity(*password);
    }
    ComputeSize();
}

PdfFile::~PdfFile() = default;

qint64 PdfFile::FindStartXref() const
{
    const qsizetype tailStart = qMax<qsizetype>(0, m_data.size() - tailLength);
    const qsizetype at = QByteArrayView(m_data).sliced(tailStart).lastIndexOf(QByteArrayView("startxref"));
    if (at < 0) {
        throw Damaged(QStringLiteral("The file has no cross-reference table (it may be damaged)."));
    }
    PdfParser parser(m_data, qint32(tailStart + at + 9));
    const quint64 offset = NumberParsing::ParseUInt64(parser.Token());
    if (offset > quint64(std::numeric_limits<qint64>::max())) {
        throw core::FormatException(QStringLiteral("The number is too large or too small for its type."));
    }
    return qint64(offset);
}

void PdfFile::ReadChain(qint64 start)
{
    QSet<qint64> visited;
    qint64 offset = start;
    while (offset >= 0 && offset < m_data.size() && !visited.contains(offset) && visited.size() < maxSections - 1) {
        visited.insert(offset);
        const Section section = ReadSection(offset);
        if (!m_trailer) {
            m_trailer = section.Trailer;
            m_usesXrefStream = section.IsStream;
        }
        const auto previous = As<PdfNumber>(section.Trailer->Get(u"Prev"));
        if (!previous) {
            break;
        }
        offset = previous->Integer();
    }
    if (!m_trailer) {
        throw Damaged(QStringLiteral("The file has no trailer."));
    }
}

PdfFile::Section PdfFile::ReadSection(qint64 offset)
{
    // Writers may leave white space between the offset they record and the keyword.
    PdfParser probe(m_data, qint32(offset));
    if (probe.PeekToken() != QLatin1String("xref")) {
        return {ReadXrefStream(offset), true};
    }
    auto trailer = ReadClassicSection(offset);
    // A hybrid file lists its compressed objects in a stream that the table points to; those entries rank
    // after the table's and before older sections'.
    if (const auto stream = As<PdfNumber>(trailer->Get(u"XRefStm"))) {
        (void)ReadXrefStream(stream->Integer());
    }
    return {std::move(trailer), false};
}

std::shared_ptr<PdfDictionary> PdfFile::ReadClassicSection(qint64 offset)
{
    PdfParser parser(m_data, qint32(offset));
    parser.Expect(u"xref");
    while (true) {
        if (parser.PeekToken() == QLatin1String("trailer")) {
            (void)parser.Token();
            auto trailer = As<PdfDictionary>(parser.Read(0));
            if (!trailer) {
                throw Damaged(QStringLiteral("Invalid trailer."));
            }
            return trailer;
        }
        const qint64 first = NumberParsing::ParseInt32(parser.Token());
        const qint32 count = NumberParsing::ParseInt32(parser.Token());
        // Every entry consumes its tokens, so a count larger than the data runs into the end and fails.
        for (qint64 i = 0; i < count; ++i) {
            const qint64 entryOffset = NumberParsing::ParseInt64(parser.Token());
            const qint32 generation = NumberParsing::ParseInt32(parser.Token());
            const QString keyword = parser.Token();
            if (keyword == QLatin1String("n")) {
                AddLocation(first + i, Location {entryOffset, -1, 0, generation});
            } else if (keyword == QLatin1String("f")) {
                AddLocation(first + i, Location {-1, -1, 0, generation}); // hides older in-use entries
            }
        }
    }
}

std::shared_ptr<PdfDictionary> PdfFile::ReadXrefStream(qint64 offset)
{
    // Its entries are in the map already and could not change it again; reading it again per section that
    // names it would only repeat the inflation.
    if (const auto read = m_xrefStreams.constFind(offset); read != m_xrefStreams.constEnd()) {
        return *read;
    }
    const auto stream = As<PdfStream>(ReadIndirect(offset));
    if (!stream) {
        throw Damaged(QStringLiteral("Invalid cross-reference stream."));
    }
    const qint64 budget = m_limits.XrefBytes - m_counts.XrefBytes;
    const QByteArray rows = Decode(*stream, qsizetype(qBound<qint64>(0, budget, StreamFilters::maxInflatedBytes)));
    if (rows.size() > budget) { // stored without compression
        throw Damaged(QStringLiteral("The cross-reference data of the file is too large to be read."));
    }
    ++m_counts.XrefStreamsDecoded;
    m_counts.XrefBytes += rows.size();
    ReadXrefRows(*stream->Dictionary(), rows);
    m_xrefStreams.insert(offset, stream->Dictionary());
    return stream->Dictionary();
}

void PdfFile::ReadXrefRows(const PdfDictionary &dictionary, const QByteArray &rows)
{
    const auto w = As<PdfArray>(dictionary.Get(u"W"));
    const auto size = As<PdfNumber>(dictionary.Get(u"Size"));
    if (!w || !size) {
        throw Damaged(QStringLiteral("Invalid cross-reference stream."));
    }
    const std::vector<qint64> widths = NumbersOf(*w);
    if (widths.size() < 3) {
        throw Damaged(QStringLiteral("Invalid cross-reference stream."));
    }
    std::array<int, 3> width {};
    for (size_t i = 0; i < width.size(); ++i) {
        if (widths.at(i) < 0 || widths.at(i) > maxFieldWidth) {
            throw Damaged(QStringLiteral("Invalid cross-reference stream."));
        }
        width.at(i) = int(widths.at(i));
    }
    const auto index = As<PdfArray>(dictionary.Get(u"Index"));
    const std::vector<qint64> subsections = index ? NumbersOf(*index) : std::vector<qint64> {0, size->Integer()};
    const qsizetype rowSize = width[0] + width[1] + width[2];
    // "Size" is one more than the highest number a section may define: rows beyond it describe no object,
    // and a hostile stream packs millions of them into a few bytes.
    const qint64 numberLimit = std::clamp<qint64>(size->Integer(), 0, qint64(std::numeric_limits<qint32>::max()) + 1);
    qsizetype at = 0;
    // Rows are bounded by the decoded data, never by the counts the dictionary claims; a row of width
    // zero would never use any data up, so it yields nothing.
    for (size_t k = 0; k + 1 < subsections.size() && rowSize > 0; k += 2) {
        for (qint64 j = 0; j < subsections.at(k + 1); ++j) {
            if (rows.size() - at < rowSize || MapIsFull()) {
                return;
            }
            if (subsections.at(k) > numberLimit - j) { // first + j >= limit, without overflow
                const qint64 left = subsections.at(k + 1) - j;
                at += qsizetype(qMin<qint64>(left, (rows.size() - at) / rowSize)) * rowSize;
                break;
            }
            const char *row = rows.constData() + at;
            at += rowSize;
            const quint64 type = width[0] == 0 ? 1 : BigEndian(row, width[0]);
            const quint64 field2 = BigEndian(row + width[0], width[1]);
            const quint64 field3 = BigEndian(row + width[0] + width[1], width[2]);
            // A first number beyond any object number would overflow when counted on; its rows are skipped.
            const qint64 first = subsections.at(k);
            const qint64 number = first > std::numeric_limits<qint32>::max() ? -1 : first + j;
            if (type == 1) {
                const auto position = qint64(qMin<quint64>(field2, quint64(std::numeric_limits<qint64>::max())));
                AddLocation(number, Location {position, -1, 0, ClampToInt32(field3)});
            } else if (type == 2 && field2 <= quint64(std::numeric_limits<qint32>::max())) {
                AddLocation(number, Location {-1, qint32(field2), ClampToInt32(field3), 0});
            } else {
                AddLocation(number, Location {-1, -1, 0, ClampToInt32(field3)});
            }
        }
    }
}

bool PdfFile::MapIsFull()
{
    // An object takes several bytes of a file even when packed into a compressed object stream, so a map
    // with more entries than this lists objects that cannot be there: the rest of such data is ignored.
    if (m_locations.size() < MaxMapEntries(m_data.size())) {
        return false;
    }
    if (!m_mapFull) {
        m_mapFull = true;
        m_problems.append(QStringLiteral("cross-reference data lists more objects than the file can hold; the rest "
                                         "is ignored"));
    }
    return true;
}

void PdfFile::AddLocation(qint64 number, const Location &location)
{
    if (number < 0 || number > std::numeric_limits<qint32>::max()) {
        return; // no object can carry that number
    }
    const auto key = qint32(number);
    if (!m_locations.contains(key) && !MapIsFull()) {
        m_locations.insert(key, location);
        m_locationOrder.push_back(key);
    }
}

void PdfFile::OpenSecurity(const QString &password)
{
    const PdfObjectPtr encrypt = m_trailer->Get(u"Encrypt");
    if (const auto reference = As<PdfReference>(encrypt)) {
        m_encryptNumber = reference->Number();
    }
    const auto dictionary = As<PdfDictionary>(Resolve(encrypt));
    if (!dictionary) {
        throw Damaged(QStringLiteral("The encryption dictionary is missing."));
    }
    m_security = PdfEncryption::Open(*dictionary, m_trailer->Get(u"ID"), password,
                                     [this](const PdfObjectPtr &object) { return Resolve(object); });
    // Whatever was read so far was read in the clear; it is read again through the handler.
    m_objects.clear();
    m_objectStreams.clear();
    m_objectStreamUse.clear();
    m_objectStreamFailures.clear();
    m_objectStreamBytes = 0;
}

void PdfFile::ComputeSize()
{
    if (const auto size = As<PdfNumber>(m_trailer->Get(u"Size"))) {
        // New objects are numbered from here, so it stays a usable object number.
        m_size = qint32(std::clamp<qint64>(size->Integer(), 1, std::numeric_limits<qint32>::max()));
        return;
    }
    qint32 highest = -1;
    for (const qint32 number : m_locationOrder) {
        highest = qMax(highest, number);
    }
    m_size = highest < 0 ? 1 : qint32(qMin<qint64>(qint64(highest) + 1, std::numeric_limits<qint32>::max()));
}

std::shared_ptr<PdfReference> PdfFile::Root() const
{
    auto root = As<PdfReference>(m_trailer->Get(u"Root"));
    if (!root) {
        throw Damaged(QStringLiteral("The file has no document catalog."));
    }
    return root;
}

PdfReadCounts PdfFile::Counts() const
{
    PdfReadCounts counts = m_counts;
    counts.MapEntries = m_locations.size();
    return counts;
}

qint32 PdfFile::GenerationOf(qint32 number) const
{
    const auto found = m_locations.constFind(number);
    return found == m_locations.constEnd() ? 0 : found->Generation;
}

std::vector<qint32> PdfFile::ObjectsWrittenAfter(qint64 offset) const
{
    std::vector<qint32> numbers;
    for (const qint32 number : m_locationOrder) {
        const Location location = m_locations.value(number);
        bool after = location.Offset >= 0 && location.Offset >= offset;
        if (!after && location.Stream >= 0) {
            const auto container = m_locations.constFind(location.Stream);
            after = container != m_locations.constEnd() && container->Offset >= 0 && container->Offset >= offset;
        }
        if (after) {
            numbers.push_back(number);
        }
    }
    return numbers;
}

} // namespace quorin::pdfengine::writing
