/*
 * Builds an incremental update: the bytes of an opened PDF followed by new and changed objects, a
 * cross-reference section for them and a trailer that links back to the old one. Add and Replace
 * collect objects by number, AddAnnotation, AddFields and ReplaceForm build on Replace, and Write
 * turns the collection into bytes. The helpers read the opened file and not the pending objects,
 * and a later Replace of a number takes the place of an earlier one. Write closes with the kind of
 * section the file already uses, and encrypts the objects when the file is encrypted.
 */
#include "engine/writing/PdfUpdate.h"

#include "engine/writing/PdfEncryption.h"
#include "engine/writing/PdfFile.h"
#include "platform/core/Errors.h"

#include <limits>

namespace quorin::pdfengine::writing {

namespace {

struct Run {
    qint32 First = 0;
    qint32 Count = 0;
};

// Consecutive object numbers, split wherever one is missing.
template <typename Map>
std::vector<Run> RunsOf(const Map &objects)
{
    // Relies on the map running in ascending order of number. Numbers 4, 5, 6 and 9 give the runs
    // (4, 3) and (9, 1). The sum is made in 64 bits so that it cannot overflow near the top of the
    // qint32 range.
    std::vector<Run> runs;
    for (const auto &[number, unused] : objects) {
        if (!runs.empty() && qint64(runs.back().First) + runs.back().Count == number) {
            ++runs.back().Count;
        } else {
            runs.push_back(Run {number, 1});
        }
    }
    return runs;
}

void AppendPadded(QByteArray &out, qint64 value, int digits)
{
    out.append(QByteArray::number(value).rightJustified(digits, '0'));
}

// Most significant byte first: 300 in four bytes comes out as 00 00 01 2C.
void AppendBigEndian(QByteArray &out, quint64 value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i) {
        out.append(char((value >> (8 * i)) & 0xFF));
    }
}

} // namespace

PdfUpdate::PdfUpdate(const PdfFile &file)
    : m_file(file)
    , m_nextNumber(file.Size())
{
}

qint32 PdfUpdate::TakeNumber()
{
    // The largest qint32 is never handed out, because Size must be one above the highest number
    // used: after the last permitted number, m_nextNumber holds that maximum and still fits.
    if (m_nextNumber == std::numeric_limits<qint32>::max()) {
        throw core::InvalidDataException(QStringLiteral("The file has no free object numbers left."));
    }
    return m_nextNumber++;
}

std::shared_ptr<PdfReference> PdfUpdate::Add(PdfObjectPtr object)
{
    const qint32 number = TakeNumber();
    m_pending[number] = Pending {std::move(object), 0};
    return std::make_shared<PdfReference>(number, 0);
}

void PdfUpdate::Replace(qint32 number, PdfObjectPtr object)
{
    // The generation is kept, since existing references name both number and generation and would
    // no longer match otherwise.
    m_pending[number] = Pending {std::move(object), m_file.GenerationOf(number)};
}

QByteArray PdfUpdate::Write()
{
    const QByteArray &original = m_file.Data();
    QByteArray out;
    out.reserve(original.size() + 65536);
    out.append(original);
    if (!out.isEmpty() && !out.endsWith('\n') && !out.endsWith('\r')) {
        out.append('\n');
    }
    WrittenObjects written;
    for (const auto &[number, pending] : m_pending) {
        // Taken before the object's header is appended. out already holds the original, so its
        // size is the offset from the start of the finished file.
        written[number] = Written {out.size(), pending.Generation};
        out.append(QByteArray::number(number) + ' ' + QByteArray::number(pending.Generation) + " obj\n");
        const PdfObjectPtr object =
            m_file.Security() ? Encrypt(pending.Object, number, pending.Generation) : pending.Object;
        object->Write(out);
        out.append("\nendobj\n");
    }
    const auto trailer = NewTrailer();
    if (m_file.UsesXrefStream()) {
        WriteXrefStream(out, std::move(written), trailer);
    } else {
        WriteClassicSection(out, written, trailer);
    }
    return out;
}

std::shared_ptr<PdfDictionary> PdfUpdate::NewTrailer() const
{
    auto trailer = std::make_shared<PdfDictionary>();
    const PdfDictionary &old = *m_file.Trailer();
    // Only these entries carry over. ID and Encrypt are needed to open an encrypted file again, as
    // readers start from the newest trailer. Size is left to the section writers, since a
    // cross-reference stream first takes a number for itself.
    for (const QString &key :
         {QStringLiteral("Root"), QStringLiteral("Info"), QStringLiteral("ID"), QStringLiteral("Encrypt")}) {
        if (!(m_dropInfo && key == QLatin1String("Info"))) {
            trailer->Set(key, old.Get(key));
        }
    }
    trailer->Set(QStringLiteral("Prev"), PdfNumber::Of(m_file.StartXref()));
    return trailer;
}

void PdfUpdate::WriteClassicSection(QByteArray &out, const WrittenObjects &written,
                                    const std::shared_ptr<PdfDictionary> &trailer) const
{
    const qsizetype sectionOffset = out.size();
    out.append("xref\n");
    for (const Run &run : RunsOf(written)) {
        out.append(QByteArray::number(run.First) + ' ' + QByteArray::number(run.Count) + '\n');
        for (qint32 i = 0; i < run.Count; ++i) {
            const Written &entry = written.at(run.First + i);
            AppendPadded(out, entry.Offset, 10);
            out.append(' ');
            AppendPadded(out, entry.Generation, 5);
            out.append(" n\r\n"); // every entry is exactly 20 bytes
        }
    }
    trailer->Set(QStringLiteral("Size"), PdfNumber::Of(m_nextNumber));
    out.append("trailer\n");
    trailer->Write(out);
    out.append("\nstartxref\n" + QByteArray::number(sectionOffset) + "\n%%EOF\n");
}

// Works on its own copy of written, to which it adds the stream's entry. The number must be taken
// before the runs and Size are worked out, or neither would cover the stream.
void PdfUpdate::WriteXrefStream(QByteArray &out, WrittenObjects written, const std::shared_ptr<PdfDictionary> &trailer)
{
    const qint32 streamNumber = TakeNumber();
    const qsizetype streamOffset = out.size();
    written[streamNumber] = Written {streamOffset, 0}; // the stream lists itself
    auto index = std::make_shared<PdfArray>();
    QByteArray rows;
    for (const Run &run : RunsOf(written)) {
        index->Items().push_back(PdfNumber::Of(run.First));
        index->Items().push_back(PdfNumber::Of(run.Count));
        for (qint32 i = 0; i < run.Count; ++i) {
            const Written &entry = written.at(run.First + i);
            // Each row has seven bytes, as W declares below: type 1 for an object stored plainly
            // at an offset, four bytes of offset and two of generation. An object at offset 300
            // with generation 0 becomes 01 00 00 01 2C 00 00.
            rows.append('\x01');
            AppendBigEndian(rows, quint64(entry.Offset) & 0xFFFFFFFFu, 4);
            AppendBigEndian(rows, quint64(entry.Generation) & 0xFFFFu, 2);
        }
    }
    auto widths =
        std::make_shared<PdfArray>(std::vector<PdfObjectPtr> {PdfNumber::Of(1), PdfNumber::Of(4), PdfNumber::Of(2)});
    trailer->Set(QStringLiteral("Type"), std::make_shared<PdfName>(QStringLiteral("XRef")))
        .Set(QStringLiteral("Size"), PdfNumber::Of(m_nextNumber))
        .Set(QStringLiteral("Index"), std::move(index))
        .Set(QStringLiteral("W"), std::move(widths));
    // The cross-reference stream itself is never encrypted: a reader needs it before it has the key.
    out.append(QByteArray::number(streamNumber) + " 0 obj\n");
    PdfStream(trailer, rows).Write(out);
    out.append("\nendobj\nstartxref\n" + QByteArray::number(streamOffset) + "\n%%EOF\n");
}

// Returns an encrypted copy and leaves the object itself as it was. Nested strings are encrypted
// under the number and generation of the outermost object, so these are passed down unchanged. The
// input has to be plain, or it would be encrypted twice.
PdfObjectPtr PdfUpdate::Encrypt(const PdfObjectPtr &object, qint32 number, qint32 generation) const
{
    const PdfEncryption &security = *m_file.Security();
    if (const auto string = As<PdfString>(object)) {
        return std::make_shared<PdfString>(security.EncryptString(string->Bytes(), number, generation), true);
    }
    if (const auto array = As<PdfArray>(object)) {
        auto encrypted = std::make_shared<PdfArray>();
        for (const PdfObjectPtr &item : array->Items()) {
            encrypted->Items().push_back(Encrypt(item, number, generation));
        }
        return encrypted;
    }
    if (const auto dictionary = As<PdfDictionary>(object)) {
        auto encrypted = std::make_shared<PdfDictionary>();
        for (const auto &[key, value] : dictionary->Entries()) {
            encrypted->Set(key, Encrypt(value, number, generation));
        }
        return encrypted;
    }
    if (const auto stream = As<PdfStream>(object)) {
        // Where the file keeps its metadata in the clear, other readers expect a new metadata stream so too.
        const bool clearMetadata =
            !security.EncryptMetadata() && stream->Dictionary()->NameOf(u"Type") == QLatin1String("Metadata");
        return std::make_shared<PdfStream>(As<PdfDictionary>(Encrypt(stream->Dictionary(), number, generation)),
                                           clearMetadata ? stream->Data()
                                                         : security.EncryptStream(stream->Data(), number, generation));
    }
    return object; // names, numbers, booleans, null, references and raw syntax stay as they are
}

// Does not follow references: anything but a direct array gives an empty list, so callers deal
// with a reference first.
std::vector<PdfObjectPtr> PdfUpdate::ItemsOf(const PdfObjectPtr &array) const
{
    const auto resolved = As<PdfArray>(array);
    return resolved ? resolved->Items() : std::vector<PdfObjectPtr> {};
}

void PdfUpdate::AddAnnotation(const PdfReference &page, const std::shared_ptr<PdfReference> &annotation)
{
    const auto pageDictionary = As<PdfDictionary>(m_file.Resolve(std::make_shared<PdfReference>(page)));
    if (!pageDictionary) {
        throw core::InvalidDataException(QStringLiteral("The page was not found."));
    }
    const PdfObjectPtr annots = pageDictionary->Get(u"Annots");
    if (const auto reference = As<PdfReference>(annots)) {
        if (const auto array = As<PdfArray>(m_file.Resolve(reference))) {
            std::vector<PdfObjectPtr> items = array->Items();
            items.push_back(annotation);
            Replace(reference->Number(), std::make_shared<PdfArray>(std::move(items)));
            return;
        }
    }
    // Reached with a direct list, none at all, or a reference that leads to no array. ItemsOf
    // gives an empty list for the last two, so the page then gets a list holding just the new
    // annotation.
    std::vector<PdfObjectPtr> items = ItemsOf(annots);
    items.push_back(annotation);
    auto changed = pageDictionary->Copy();
    changed->Set(QStringLiteral("Annots"), std::make_shared<PdfArray>(std::move(items)));
    Replace(page.Number(), changed);
}

void PdfUpdate::AddFields(const std::vector<std::shared_ptr<PdfReference>> &fields,
                          const std::function<void(PdfDictionary &)> &configure)
{
    const auto catalog = As<PdfDictionary>(m_file.Resolve(m_file.Root()));
    if (!catalog) {
        throw core::InvalidDataException(QStringLiteral("The document catalog is missing."));
    }
    const std::vector<PdfObjectPtr> newFields(fields.begin(), fields.end());
    const PdfObjectPtr acroForm = catalog->Get(u"AcroForm");
    const auto formReference = As<PdfReference>(acroForm);
    std::shared_ptr<PdfDictionary> form;
    // Works on a copy of the form, wherever it is kept, or on an empty one when the catalog holds
    // none. ReplaceForm later puts it back in the same place.
    if (formReference) {
        const auto resolved = As<PdfDictionary>(m_file.Resolve(formReference));
        form = resolved ? resolved->Copy() : std::make_shared<PdfDictionary>();
    } else if (const auto direct = As<PdfDictionary>(acroForm)) {
        form = direct->Copy();
    } else {
        form = std::make_shared<PdfDictionary>();
    }
    const PdfObjectPtr existing = form->Get(u"Fields");
    const auto fieldsReference = As<PdfReference>(existing);
    const auto referencedArray = fieldsReference ? As<PdfArray>(m_file.Resolve(fieldsReference)) : nullptr;
    // An array in its own object is extended there and the form keeps its reference; otherwise the
    // joined list is set directly in the form.
    if (referencedArray) {
        std::vector<PdfObjectPtr> items = referencedArray->Items();
        items.insert(items.end(), newFields.begin(), newFields.end());
        Replace(fieldsReference->Number(), std::make_shared<PdfArray>(std::move(items)));
    } else {
        std::vector<PdfObjectPtr> items = fieldsReference ? std::vector<PdfObjectPtr> {} : ItemsOf(existing);
        items.insert(items.end(), newFields.begin(), newFields.end());
        form->Set(QStringLiteral("Fields"), std::make_shared<PdfArray>(std::move(items)));
    }
    if (configure) {
        configure(*form);
    }
    ReplaceForm(form);
}

void PdfUpdate::ReplaceForm(const std::shared_ptr<PdfDictionary> &form)
{
    const auto catalog = As<PdfDictionary>(m_file.Resolve(m_file.Root()));
    if (!catalog) {
        throw core::InvalidDataException(QStringLiteral("The document catalog is missing."));
    }
    // An indirect form keeps its number, so the catalog need not change. A direct one lives inside
    // the catalog, which then has to be replaced with it.
    if (const auto reference = As<PdfReference>(catalog->Get(u"AcroForm"))) {
        Replace(reference->Number(), form);
        return;
    }
    auto changedCatalog = catalog->Copy();
    changedCatalog->Set(QStringLiteral("AcroForm"), form);
    Replace(m_file.Root()->Number(), changedCatalog);
}

QSet<QString> PdfUpdate::FieldNames() const
{
    QSet<QString> names;
    const auto catalog = As<PdfDictionary>(m_file.Resolve(m_file.Root()));
    const auto form = catalog ? As<PdfDictionary>(m_file.Resolve(catalog->Get(u"AcroForm"))) : nullptr;
    const auto fields = form ? As<PdfArray>(m_file.Resolve(form->Get(u"Fields"))) : nullptr;
    if (!fields) {
        return names;
    }
    QSet<qint32> visited;
    for (const PdfObjectPtr &field : fields->Items()) {
        CollectFieldNames(field, QString(), 0, names, visited);
    }
    return names;
}

// Builds full field names on the way down the tree by joining the T values with dots. A field
// address with a kid city adds both address and address.city, so names of inner nodes count as
// taken too.
void PdfUpdate::CollectFieldNames(const PdfObjectPtr &node, const QString &prefix, int depth, QSet<QString> &names,
                                  QSet<qint32> &visited) const
{
    if (depth > MaxFieldDepth) {
        return;
    }
    // A field node shared by several parents (or a cycle of them) is walked once, which keeps a hostile
    // tree from multiplying the walk.
    if (const auto reference = As<PdfReference>(node)) {
        if (visited.contains(reference->Number())) {
            return;
        }
        visited.insert(reference->Number());
    }
    const auto dictionary = As<PdfDictionary>(m_file.Resolve(node));
    if (!dictionary) {
        return;
    }
    QString name = prefix;
    if (const auto title = As<PdfString>(dictionary->Get(u"T"))) {
        name += title->Decode();
    } else {
        // A node without T, such as a bare widget, has no name part of its own. It arrives with
        // the prefix "address.city." and falls back to "address.city", the name its parent has
        // already added.
        while (name.endsWith(u'.')) {
            name.chop(1);
        }
    }
    if (!name.isEmpty()) {
        names.insert(name);
    }
    const auto kids = As<PdfArray>(m_file.Resolve(dictionary->Get(u"Kids")));
    if (!kids) {
        return;
    }
    // An empty name passes on an empty prefix, so that no dot is put in front of the first name
    // part.
    const QString childPrefix = name.isEmpty() ? QString() : name + u'.';
    for (const PdfObjectPtr &kid : kids->Items()) {
        CollectFieldNames(kid, childPrefix, depth + 1, names, visited);
    }
}

} // namespace quorin::pdfengine::writing
