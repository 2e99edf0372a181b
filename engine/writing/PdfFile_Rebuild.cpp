// Rebuilding the cross-reference map from the objects in the body, for a file whose "startxref" leads
// nowhere readable.
#include "engine/writing/PdfFile.h"

#include "engine/writing/PdfFile_p.h"
#include "engine/writing/PdfParser.h"
#include "platform/core/Errors.h"

#include <QByteArrayView>

#include <algorithm>
#include <exception>
#include <limits>
#include <map>
#include <optional>

namespace quorin::pdfengine::writing {

namespace {

constexpr QByteArrayView objKeyword("obj");
constexpr QByteArrayView trailerKeyword("trailer");
constexpr QByteArrayView xrefType("/XRef");
// A damaged file may hold many trailers that do not parse; only the last few are tried.
constexpr int maxTrailerTries = 16;
constexpr qsizetype maxDigits = 10;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The start of the unsigned integer that ends at end (exclusive), or -1 when none ends there.
qsizetype IntegerStart(QByteArrayView data, qsizetype end)
{
    qsizetype start = end;
    while (start > 0 && end - start < maxDigits && IsDigit(data.at(start - 1))) {
        --start;
    }
    return start == end ? -1 : start;
}

// Skips white space backwards from end (exclusive); -1 when there is none.
qsizetype SkipWhiteBack(QByteArrayView data, qsizetype end)
{
    qsizetype at = end;
    while (at > 0 && PdfParser::IsWhite(data.at(at - 1))) {
        --at;
    }
    return at == end ? -1 : at;
}

struct Header {
    qsizetype Offset = -1;
    qint32 Number = 0;
    qint32 Generation = 0;
};

// The object header "number generation obj" whose keyword starts at keyword, if it is one.
std::optional<Header> HeaderAt(QByteArrayView data, qsizetype keyword)
{
    const qsizetype after = keyword + objKeyword.size();
    if (after < data.size() && !PdfParser::IsWhite(data.at(after)) && !PdfParser::IsDelimiter(data.at(after))) {
        return std::nullopt; // "object", "objects"
    }
    const qsizetype generationEnd = SkipWhiteBack(data, keyword);
    const qsizetype generationStart = generationEnd < 0 ? -1 : IntegerStart(data, generationEnd);
    const qsizetype numberEnd = generationStart < 0 ? -1 : SkipWhiteBack(data, generationStart);
    const qsizetype numberStart = numberEnd < 0 ? -1 : IntegerStart(data, numberEnd);
    if (numberStart < 0) {
        return std::nullopt;
    }
    if (numberStart > 0 && !PdfParser::IsWhite(data.at(numberStart - 1))
        && !PdfParser::IsDelimiter(data.at(numberStart - 1))) {
        return std::nullopt;
    }
    const qint64 number = data.sliced(numberStart, numberEnd - numberStart).toByteArray().toLongLong();
    const qint64 generation = data.sliced(generationStart, generationEnd - generationStart).toByteArray().toLongLong();
    if (number > std::numeric_limits<qint32>::max() || generation > std::numeric_limits<qint32>::max()) {
        return std::nullopt;
    }
    return Header {numberStart, qint32(number), qint32(generation)};
}

} // namespace

void PdfFile::ResetMap()
{
    m_trailer.reset();
    m_usesXrefStream = false;
    m_locations.clear();
    m_locationOrder.clear();
    m_xrefStreams.clear();
    m_mapFull = false;
    m_objects.clear();
    m_objectStreams.clear();
    m_objectStreamUse.clear();
    m_objectStreamFailures.clear();
    m_objectStreamBytes = 0;
}

// Lists every "n g obj" header of the body (a later definition of a number wins, as an update's does),
// then takes the last trailer that holds a catalog, or else the last cross-reference stream with its
// chain. The caller's error stands when neither is found, so it is rethrown.
void PdfFile::Rebuild()
{
    const std::exception_ptr original = std::current_exception();
    ResetMap();
    const QByteArrayView data(m_data);
    std::map<qint32, Header> headers;
    for (qsizetype at = data.indexOf(objKeyword); at >= 0; at = data.indexOf(objKeyword, at + objKeyword.size())) {
        if (const std::optional<Header> header = HeaderAt(data, at)) {
            headers[header->Number] = *header;
        }
    }
    qsizetype trailerAt = data.size();
    for (int tries = 0; tries < maxTrailerTries && !m_trailer; ++tries) {
        trailerAt = trailerAt <= 0 ? -1 : data.lastIndexOf(trailerKeyword, trailerAt - 1);
        if (trailerAt < 0) {
            break;
        }
        try {
            PdfParser parser(m_data, qint32(trailerAt + trailerKeyword.size()));
            const auto trailer = As<PdfDictionary>(parser.Read(0));
            if (trailer && As<PdfReference>(trailer->Get(u"Root"))) {
                m_trailer = trailer;
            }
        } catch (const core::InvalidDataException &) {
        } catch (const core::FormatException &) {
        }
    }
    if (!m_trailer) {
        std::vector<qint64> offsets;
        offsets.reserve(headers.size());
        for (const auto &[number, header] : headers) {
            offsets.push_back(header.Offset);
        }
        std::sort(offsets.begin(), offsets.end());
        ReadLastXrefStream(offsets);
    }
    if (!m_trailer) {
        ResetMap();
        std::rethrow_exception(original);
    }
    for (const auto &[number, header] : headers) {
        AddLocation(number, Location {header.Offset, -1, 0, header.Generation});
    }
    if (const auto stream = As<PdfNumber>(m_trailer->Get(u"XRefStm")); stream && !m_usesXrefStream) {
        (void)ReadXrefStream(stream->Integer()); // a hybrid file's compressed objects
    }
    m_problems.append(QStringLiteral("the cross-reference data at startxref %1 is unreadable; the table was "
                                     "rebuilt from %2 objects in the body")
                          .arg(m_startXref)
                          .arg(headers.size()));
}

// The newest cross-reference stream in the body (offsets: the object headers found, sorted), read with its
// chain, as the trailer; nothing when there is none that reads.
void PdfFile::ReadLastXrefStream(const std::vector<qint64> &offsets)
{
    qsizetype typeAt = m_data.size();
    for (int tries = 0; tries < maxTrailerTries; ++tries) {
        typeAt = typeAt <= 0 ? -1 : QByteArrayView(m_data).lastIndexOf(xrefType, typeAt - 1);
        const auto holder = std::upper_bound(offsets.begin(), offsets.end(), typeAt);
        if (typeAt < 0 || holder == offsets.begin()) {
            return;
        }
        try {
            ReadChain(*(holder - 1));
            if (As<PdfReference>(m_trailer->Get(u"Root"))) {
                return;
            }
        } catch (const core::InvalidDataException &) {
        } catch (const core::FormatException &) {
        }
        ResetMap();
    }
}

} // namespace quorin::pdfengine::writing
