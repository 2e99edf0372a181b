// Reading objects: from the body, from object streams, decrypted, decoded; and the page list.
#include "engine/writing/PdfFile.h"

#include "engine/writing/NumberParsing.h"
#include "engine/writing/PdfEncryption.h"
#include "engine/writing/PdfFile_p.h"
#include "engine/writing/PdfParser.h"
#include "engine/writing/StreamFilters.h"
#include "platform/core/Errors.h"

#include <QScopeGuard>

#include <algorithm>
#include <exception>
#include <utility>

namespace quorin::pdfengine::writing {

namespace {

constexpr int maxResolveSteps = 32;
// The Pages root is walked at depth 0, so nodes down to depth 64 are read and anything deeper is
// left out.
constexpr int maxPageDepth = 64;
// Reading one object can read others (an indirect "Length", the object stream that holds it); legitimate
// files need three or four levels, so this only stops hostile chains before the stack runs out.
constexpr qsizetype maxNestedReads = 32;

bool IsType(const PdfDictionary &dictionary, QLatin1String type)
{
    return dictionary.NameOf(u"Type") == type;
}

// A signature's "Contents" holds the signature bytes in the clear, even in an encrypted file.
bool IsSignature(const PdfDictionary &dictionary)
{
    // "Type" is optional in a signature dictionary, so one without it is recognised by having both
    // "ByteRange" and "Contents".
    return IsType(dictionary, QLatin1String("Sig")) || IsType(dictionary, QLatin1String("DocTimeStamp"))
           || (dictionary.Has(u"ByteRange") && dictionary.Has(u"Contents"));
}

bool IsEndOfLine(char c)
{
    return c == '\n' || c == '\r';
}

} // namespace

// One decoded object stream with its index. The cache hands it out as a pointer to const, so the
// two result maps are mutable and fill up as objects are asked for.
struct PdfFile::ObjectStream {
    QByteArray Data;
    QHash<qint32, qint64> Entries; // object number to its offset after First; the first listing counts
    // Taken from the dictionary unchecked; it may be negative or lie beyond Data, so both places
    // that add an offset to it test it first.
    qint64 First = 0;
    // Where the listed objects begin in Data, sorted, each once. An object is read no further than the
    // next one's start, and each place once however many numbers name it, so a hostile index (many
    // numbers at one place, or unterminated objects) costs no more than one pass over the data.
    std::vector<qint64> Starts;
    // Keyed by the absolute place in Data, not by object number: two numbers listed at one place
    // share the same parsed object.
    mutable QHash<qint64, PdfObjectPtr> Parsed;
    // The error met at a place, thrown again for the next number that leads there instead of
    // parsing once more.
    mutable QHash<qint64, std::exception_ptr> Failed;
};

PdfObjectPtr PdfFile::Get(const PdfReference &reference) const
{
    return Get(reference.Number());
}

// Looks in the cache, then in the cross-reference map, and only then reads. A null from Load is
// cached like any object, while a read that throws leaves nothing behind, so the next call tries
// again.
PdfObjectPtr PdfFile::Get(qint32 number) const
{
    if (const auto cached = m_objects.constFind(number); cached != m_objects.constEnd()) {
        return *cached;
    }
    const auto found = m_locations.constFind(number);
    if (found == m_locations.constEnd()) {
        return PdfNull::Instance();
    }
    // For example, when stream object 5 gives "5 0 R" as its Length, ReadStreamData asks for 5
    // while 5 is still in m_reading, gets null instead of a number, and searches for "endstream".
    // This null is returned before the insert below, so it never hides the real object.
    if (m_reading.contains(number) || m_reading.size() >= maxNestedReads) {
        return PdfNull::Instance(); // a cycle or a hostile chain: the caller falls back (for a length, a search)
    }
    m_reading.insert(number);
    // Runs when Load throws as well; a number left in m_reading would read as null from then on
    // and use up one of the nested reads.
    const auto done = qScopeGuard([this, number] { m_reading.remove(number); });
    const Location location = *found;
    PdfObjectPtr object = Load(number, location);
    m_objects.insert(number, object);
    return object;
}

// A place in the body is tried before an object stream. A free entry has -1 for both and gives
// null.
PdfObjectPtr PdfFile::Load(qint32 number, const Location &location) const
{
    if (location.Offset >= 0) {
        return ReadIndirect(location.Offset);
    }
    if (location.Stream >= 0) {
        return ReadFromObjectStream(location.Stream, number);
    }
    return PdfNull::Instance();
}

PdfObjectPtr PdfFile::Resolve(const PdfObjectPtr &object) const
{
    PdfObjectPtr current = object;
    for (int step = 0; step < maxResolveSteps; ++step) {
        const auto reference = As<PdfReference>(current);
        if (!reference) {
            return current;
        }
        current = Get(reference->Number());
    }
    // The object fetched by the last step is returned without being looked at, so callers must
    // still check the type they get.
    return current;
}

// Contents may be one stream or an array of them, each possibly behind a reference. Items that are
// not streams are passed over, so a page without any content gives empty data, which differs from
// nullopt.
std::optional<QByteArray> PdfFile::PageContent(const PdfDictionary &page) const
{
    const PdfObjectPtr contents = Resolve(page.Get(u"Contents"));
    std::vector<PdfObjectPtr> streams;
    if (const auto array = As<PdfArray>(contents)) {
        streams = array->Items();
    } else if (contents) {
        streams.push_back(contents);
    }
    QByteArray data;
    for (const PdfObjectPtr &item : streams) {
        const auto stream = As<PdfStream>(Resolve(item));
        if (!stream) {
            continue;
        }
        try {
            // The line break keeps the last token of one stream apart from the first of the next:
            // "0" followed by "1 0 m" would otherwise read as "01 0 m".
            data += Decode(*stream) + '\n';
        } catch (const core::InvalidDataException &) {
            return std::nullopt;
        }
    }
    return data;
}

std::shared_ptr<PdfDictionary> PdfFile::Dict(const PdfObjectPtr &object) const
{
    const PdfObjectPtr resolved = Resolve(object);
    if (auto dictionary = As<PdfDictionary>(resolved)) {
        return dictionary;
    }
    if (const auto stream = As<PdfStream>(resolved)) {
        return stream->Dictionary();
    }
    return nullptr;
}

// Reads "number generation obj", the object, and the stream data if there is any. ReadXrefStream
// calls it too while the file is being opened; m_security is still null then, so nothing is
// decrypted.
PdfObjectPtr PdfFile::ReadIndirect(qint64 offset) const
{
    // The constructor limits the data to the qint32 range, so an offset inside it survives the
    // cast. One outside is moved to the end of the data, because a plain cast could land on a
    // valid place: 4294967301 would become 5.
    const bool inside = offset >= 0 && offset <= m_data.size();
    PdfParser parser(m_data, inside ? qint32(offset) : qint32(m_data.size()));
    // The header's own number and generation go into decryption, not the number the caller looked
    // up.
    const qint32 number = NumberParsing::ParseInt32(parser.Token());
    const qint32 generation = NumberParsing::ParseInt32(parser.Token());
    parser.Expect(u"obj");
    PdfObjectPtr object = parser.Read(0);
    const auto dictionary = As<PdfDictionary>(object);
    // Cross-reference streams are never encrypted, since they must be readable before the key is
    // known.
    const bool isXref = dictionary && IsType(*dictionary, QLatin1String("XRef"));
    const bool decrypt = m_security && number != m_encryptNumber && !isXref;
    if (decrypt) {
        // This builds a new dictionary and leaves the parsed one alone. From here on "dictionary"
        // only tells that a dictionary was read, and the stream takes the decrypted one from
        // "object".
        object = DecryptStrings(object, number, generation);
    }
    parser.SkipWhite();
    if (!dictionary || parser.PeekToken() != QLatin1String("stream")) {
        return object;
    }
    auto streamDictionary = As<PdfDictionary>(object);
    QByteArray data = ReadStreamData(parser, *streamDictionary, number);
    // A file that declares its metadata unencrypted stores the metadata stream in the clear; decrypting
    // it would turn readable XML into noise.
    const bool clearMetadata =
        m_security && !m_security->EncryptMetadata() && IsType(*streamDictionary, QLatin1String("Metadata"));
    // Only the data of clear metadata is spared; the strings in its dictionary have been decrypted
    // above.
    if (decrypt && !clearMetadata) {
        data = m_security->DecryptStream(data, number, generation);
    }
    return std::make_shared<PdfStream>(std::move(streamDictionary), std::move(data));
}

// Trusts "Length" only if "endstream" follows the claimed bytes, and otherwise takes everything up
// to the next "endstream". The parser must stand before the "stream" keyword. The bytes come back
// still encrypted and filtered.
QByteArray PdfFile::ReadStreamData(PdfParser &parser, const PdfDictionary &dictionary, qint32 number) const
{
    (void)parser.Token(); // "stream"
    // At most one line break after the keyword is skipped: CR LF, LF or CR. In "stream\r\n\nabc"
    // the second LF already belongs to the data.
    qint32 start = parser.Position();
    if (start < m_data.size() && m_data.at(start) == '\r') {
        ++start;
    }
    if (start < m_data.size() && m_data.at(start) == '\n') {
        ++start;
    }
    const QByteArrayView data(m_data);
    // An indirect length goes through Get and may read another object. Anything that does not
    // resolve to a number falls through to the search.
    if (const auto length = As<PdfNumber>(Resolve(dictionary.Get(u"Length")))) {
        const qint64 claimed = length->Integer();
        // Comparing with the space left, rather than adding start first, keeps a huge claimed
        // length from overflowing.
        if (claimed >= 0 && claimed <= data.size() - start) {
            qsizetype end = start + claimed;
            // Line breaks and spaces may stand before "endstream". They only move the place of the
            // check; the result still has exactly the claimed number of bytes.
            while (end < data.size() && (IsEndOfLine(data.at(end)) || data.at(end) == ' ')) {
                ++end;
            }
            if (data.sliced(end).startsWith(QByteArrayView("endstream"))) {
                return m_data.mid(start, claimed);
            }
        }
    }
    const qsizetype end = data.indexOf(QByteArrayView("endstream"), start);
    if (end < 0) {
        throw Damaged(QStringLiteral("A stream has no end."));
    }
    qsizetype stop = end;
    // Without a usable length, line breaks before "endstream" cannot be told from data, so all of
    // them are dropped.
    while (stop > start && IsEndOfLine(data.at(stop - 1))) {
        --stop;
    }
    m_problems.append(QStringLiteral("stream of object %1 read up to endstream: Length is wrong").arg(number));
    return m_data.mid(start, stop - start);
}

// Builds new strings, arrays and dictionaries and leaves the ones passed in unchanged. Nested
// strings use the number and generation of the enclosing indirect object. Requires m_security to
// be set, which ReadIndirect checks.
PdfObjectPtr PdfFile::DecryptStrings(const PdfObjectPtr &object, qint32 number, qint32 generation) const
{
    if (const auto string = As<PdfString>(object)) {
        return std::make_shared<PdfString>(m_security->DecryptString(string->Bytes(), number, generation),
                                           string->Hex());
    }
    if (const auto array = As<PdfArray>(object)) {
        auto decrypted = std::make_shared<PdfArray>();
        decrypted->Items().reserve(array->Items().size());
        for (const PdfObjectPtr &item : array->Items()) {
            decrypted->Items().push_back(DecryptStrings(item, number, generation));
        }
        return decrypted;
    }
    if (const auto dictionary = As<PdfDictionary>(object)) {
        const bool signature = IsSignature(*dictionary);
        auto decrypted = std::make_shared<PdfDictionary>();
        for (const auto &[key, value] : dictionary->Entries()) {
            // Only the "Contents" value is kept as read; the other strings of a signature
            // dictionary are decrypted as usual.
            const bool keep = signature && key == QLatin1String("Contents");
            decrypted->Set(key, keep ? value : DecryptStrings(value, number, generation));
        }
        return decrypted;
    }
    // References are not followed here: the object they name is decrypted with its own number when
    // it is read.
    return object;
}

// Finds the object by its number in the stream's index, not by the index recorded in Location. A
// container that is no stream, or does not list the number, gives null.
PdfObjectPtr PdfFile::ReadFromObjectStream(qint32 streamNumber, qint32 number) const
{
    // Holding the pointer keeps Data alive for the parser below, which reads it without a copy.
    const std::shared_ptr<const ObjectStream> stream = LoadObjectStream(streamNumber);
    if (!stream) {
        return PdfNull::Instance();
    }
    const auto entry = stream->Entries.constFind(number);
    if (entry == stream->Entries.constEnd()) {
        return PdfNull::Instance();
    }
    const qint64 size = stream->Data.size();
    const bool firstInside = stream->First >= 0 && stream->First <= size;
    const qint64 position = firstInside ? stream->First + *entry : -1;
    // With First 20 and an entry of 35 the object starts at 55. A place outside the data becomes
    // the end of the data, where there is nothing left to read.
    const qint64 start = position >= 0 && position <= size ? position : size;
    if (const auto parsed = stream->Parsed.constFind(start); parsed != stream->Parsed.constEnd()) {
        return *parsed;
    }
    if (const auto failed = stream->Failed.constFind(start); failed != stream->Failed.constEnd()) {
        std::rethrow_exception(*failed);
    }
    // Finds the first start strictly after this one. With starts 20, 55 and 90, the object at 55
    // is read up to 90, and the one at 90 up to the end of the data.
    const auto next = std::upper_bound(stream->Starts.begin(), stream->Starts.end(), start);
    const qint64 end = next == stream->Starts.end() ? size : *next;
    // A view of the object's bytes only: the objects the parser makes copy what they keep.
    PdfParser parser(QByteArray::fromRawData(stream->Data.constData(), qsizetype(end)), qint32(start));
    try {
        PdfObjectPtr object = parser.Read(0); // already decrypted with the object stream as a whole
        stream->Parsed.insert(start, object);
        return object;
    } catch (const core::InvalidDataException &) {
        stream->Failed.insert(start, std::current_exception());
        throw;
    } catch (const core::FormatException &) {
        stream->Failed.insert(start, std::current_exception());
        throw;
    }
}

std::shared_ptr<const PdfFile::ObjectStream> PdfFile::LoadObjectStream(qint32 streamNumber) const
{
    if (const auto cached = m_objectStreams.find(streamNumber); cached != m_objectStreams.end()) {
        // Moving the list node to the front leaves its iterator valid, so the stored Use needs no
        // update.
        m_objectStreamUse.splice(m_objectStreamUse.begin(), m_objectStreamUse, cached->Use);
        return cached->Stream;
    }
    // A damaged object stream fails the same way for every object it holds, without being decoded again
    // for each of them.
    if (const auto failed = m_objectStreamFailures.constFind(streamNumber);
        failed != m_objectStreamFailures.constEnd()) {
        std::rethrow_exception(*failed);
    }
    try {
        // A null result is neither cached nor recorded as a failure; asking again is cheap because
        // Get has the object cached.
        return DecodeObjectStream(streamNumber);
    } catch (const core::InvalidDataException &) {
        m_objectStreamFailures.insert(streamNumber, std::current_exception());
        throw;
    } catch (const core::FormatException &) {
        m_objectStreamFailures.insert(streamNumber, std::current_exception());
        throw;
    }
}

std::shared_ptr<const PdfFile::ObjectStream> PdfFile::DecodeObjectStream(qint32 streamNumber) const
{
    // Get also stops a stream that is listed as stored inside itself: the inner request finds the
    // number in m_reading and gets null.
    const auto stream = As<PdfStream>(Get(streamNumber));
    if (!stream) {
        return nullptr;
    }
    // Every decoding counts against the file's budget, also one that repeats after an eviction: pages
    // spread over several huge object streams could otherwise make a page walk inflate them again and
    // again.
    const qint64 budget = m_limits.ObjectStreamBytes - m_counts.ObjectStreamBytes;
    if (budget <= 0) {
        throw Damaged(QStringLiteral("The compressed objects of the file are too large to be read."));
    }
    auto loaded = std::make_shared<ObjectStream>();
    loaded->Data = Decode(*stream, qsizetype(qMin<qint64>(budget, StreamFilters::maxInflatedBytes)));
    if (loaded->Data.size() > budget) { // stored without compression
        throw Damaged(QStringLiteral("The compressed objects of the file are too large to be read."));
    }
    ++m_counts.ObjectStreamsDecoded;
    // Charged before the dictionary is checked, so a stream that turns out invalid still uses up
    // budget.
    m_counts.ObjectStreamBytes += loaded->Data.size();
    const auto count = As<PdfNumber>(Resolve(stream->Dictionary()->Get(u"N")));
    const auto first = As<PdfNumber>(Resolve(stream->Dictionary()->Get(u"First")));
    if (!count || !first) {
        throw Damaged(QStringLiteral("Invalid object stream."));
    }
    loaded->First = first->Integer();
    PdfParser parser(loaded->Data, 0);
    // "N" is only a claim: the pairs actually present bound the index.
    for (qint64 i = 0; i < count->Integer(); ++i) {
        // The data begins with pairs of object number and offset. "12 0 13 35" with First 20 puts
        // object 12 at 20 and object 13 at 55.
        const QString objectNumber = parser.Token();
        if (objectNumber.isEmpty()) {
            break;
        }
        const qint32 parsedNumber = NumberParsing::ParseInt32(objectNumber);
        const qint32 offset = NumberParsing::ParseInt32(parser.Token());
        if (!loaded->Entries.contains(parsedNumber)) {
            loaded->Entries.insert(parsedNumber, offset);
        }
    }
    // Offsets that leave the data get no start. They stay in Entries, and ReadFromObjectStream
    // moves them to the end of the data.
    for (const qint64 offset : std::as_const(loaded->Entries)) {
        const qint64 size = loaded->Data.size();
        if (loaded->First >= 0 && loaded->First <= size && offset >= 0 && offset <= size - loaded->First) {
            loaded->Starts.push_back(loaded->First + offset);
        }
    }
    // The hash gives the offsets in no useful order, while upper_bound needs them sorted and
    // unique only removes equal neighbours.
    std::sort(loaded->Starts.begin(), loaded->Starts.end());
    loaded->Starts.erase(std::unique(loaded->Starts.begin(), loaded->Starts.end()), loaded->Starts.end());
    // Cached only once complete, so an error above never leaves a half-built index in the cache.
    CacheObjectStream(streamNumber, loaded);
    return loaded;
}

// With a limit of 100 and streams of 60 (oldest) and 30 cached, adding one of 50 drops the 60 and
// leaves 80. A stream larger than the whole limit empties the cache and is still kept, alone.
void PdfFile::CacheObjectStream(qint32 streamNumber, std::shared_ptr<const ObjectStream> stream) const
{
    // One stream at a time leaves, least recently used first, so the streams still in use stay.
    while (!m_objectStreamUse.empty() && m_objectStreamBytes + stream->Data.size() > m_limits.ObjectStreamCacheBytes) {
        const qint32 oldest = m_objectStreamUse.back();
        m_objectStreamUse.pop_back();
        // The size has to be taken off before the entry goes. Whoever still holds the stream's
        // pointer can go on using it.
        m_objectStreamBytes -= m_objectStreams.value(oldest).Stream->Data.size();
        m_objectStreams.remove(oldest);
    }
    // Must come before the insert below, which moves the stream pointer away.
    m_objectStreamBytes += stream->Data.size();
    m_objectStreamUse.push_front(streamNumber);
    m_objectStreams.insert(streamNumber, CachedObjectStream {std::move(stream), m_objectStreamUse.begin()});
}

QByteArray PdfFile::Decode(const PdfStream &stream) const
{
    return Decode(stream, StreamFilters::maxInflatedBytes);
}

// Applies the filters in the order listed. The limit is handed to each inflation; data without a
// filter is returned whole, whatever its size, so callers with a budget compare the size
// themselves.
QByteArray PdfFile::Decode(const PdfStream &stream, qsizetype limit) const
{
    const PdfDictionary &dictionary = *stream.Dictionary();
    std::vector<QString> filters;
    const PdfObjectPtr filter = Resolve(dictionary.Get(u"Filter"));
    if (const auto name = As<PdfName>(filter)) {
        filters.push_back(name->Value());
    } else if (const auto array = As<PdfArray>(filter)) {
        for (const PdfObjectPtr &item : array->Items()) {
            const auto itemName = As<PdfName>(Resolve(item));
            // An item that is no name becomes an empty name, which the loop below rejects as
            // unsupported; dropping it would pair later filters with the wrong parameters.
            filters.push_back(itemName ? itemName->Value() : QString());
        }
    }
    std::vector<std::shared_ptr<PdfDictionary>> parameters;
    const PdfObjectPtr parms = Resolve(dictionary.Get(u"DecodeParms"));
    if (auto single = As<PdfDictionary>(parms)) {
        // A single dictionary goes with the first filter; later ones run without parameters.
        parameters.push_back(std::move(single));
    } else if (const auto array = As<PdfArray>(parms)) {
        for (const PdfObjectPtr &item : array->Items()) {
            // May add a null, which keeps the entries in step with the filters.
            parameters.push_back(As<PdfDictionary>(Resolve(item)));
        }
    }
    QByteArray data = stream.Data();
    for (size_t i = 0; i < filters.size(); ++i) {
        if (filters.at(i) != QLatin1String("FlateDecode") && filters.at(i) != QLatin1String("Fl")) {
            throw Damaged(QStringLiteral("The %1 filter is not supported for this step.").arg(filters.at(i)));
        }
        data = StreamFilters::Inflate(data, limit);
        const std::shared_ptr<PdfDictionary> parms = i < parameters.size() ? parameters.at(i) : nullptr;
        const auto predictor = parms ? As<PdfNumber>(Resolve(parms->Get(u"Predictor"))) : nullptr;
        // Predictors from 10 up are the PNG ones; 1 means no prediction.
        if (predictor && predictor->Integer() > 9) {
            const auto columns = As<PdfNumber>(Resolve(parms->Get(u"Columns")));
            // Columns defaults to 1. Cross-reference rows with widths 1, 2 and 1, for instance,
            // are stored with Columns 4.
            data = StreamFilters::UndoPngPredictor(data, columns ? columns->Integer() : 1);
        }
    }
    return data;
}

std::vector<std::shared_ptr<PdfReference>> PdfFile::PageReferences() const
{
    const auto catalog = As<PdfDictionary>(Resolve(Root()));
    if (!catalog) {
        throw Damaged(QStringLiteral("The document catalog is missing."));
    }
    std::vector<std::shared_ptr<PdfReference>> pages;
    QSet<qint32> visited;
    WalkPages(catalog->Get(u"Pages"), 0, visited, pages);
    return pages;
}

// Goes depth first through Kids in their order: if the root lists 4 and 5, and 4 lists pages 6 and
// 7, the result is 6, 7, 5. The visited set is shared by the whole walk, so a page listed twice
// appears once.
void PdfFile::WalkPages(const PdfObjectPtr &node, int depth, QSet<qint32> &visited,
                        std::vector<std::shared_ptr<PdfReference>> &pages) const
{
    auto reference = As<PdfReference>(node);
    // Each node once: a /Kids array that leads back to an ancestor would otherwise be walked again on
    // every path down to the depth limit.
    if (!reference || depth > maxPageDepth || visited.contains(reference->Number())) {
        // A kid written directly into the array has no reference to hand out and is left out.
        return;
    }
    visited.insert(reference->Number());
    const auto dictionary = Dict(reference);
    if (!dictionary) {
        return;
    }
    const auto kids = As<PdfArray>(Resolve(dictionary->Get(u"Kids")));
    // A node without a proper "Type" still counts as a page if it has a MediaBox and no Kids. The
    // test for Kids matters because a tree node may carry a MediaBox for its pages to inherit.
    if (IsType(*dictionary, QLatin1String("Page")) || (dictionary->Has(u"MediaBox") && !dictionary->Has(u"Kids"))) {
        pages.push_back(std::move(reference));
        return;
    }
    if (!kids) {
        return;
    }
    for (const PdfObjectPtr &kid : kids->Items()) {
        WalkPages(kid, depth + 1, visited, pages);
    }
}

} // namespace quorin::pdfengine::writing
