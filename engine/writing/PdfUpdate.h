#pragma once

#include "engine/writing/PdfObject.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace quorin::pdfengine::writing {

class PdfFile;

// Collects new and replaced objects for one opened file and writes them as one incremental update: the
// file's bytes unchanged, then the objects, a cross-reference section of the same kind as the file's
// newest one, and a trailer pointing back to it. Earlier revisions (and their signatures) stay intact. In
// an encrypted file every object is encrypted under the file's own key. One update per instance: Write
// once, and open the result as a new PdfFile to update it again.
class PdfUpdate
{
public:
    // Interactive-form field trees are walked this many levels deep at most; real forms nest a few levels,
    // and a hostile file cannot make a walk run away.
    static constexpr int MaxFieldDepth = 32;

    // The file must outlive the update.
    explicit PdfUpdate(const PdfFile &file);

    [[nodiscard]] const PdfFile &File() const { return m_file; }
    // When set, the new trailer carries no document information entry.
    [[nodiscard]] bool DropInfo() const { return m_dropInfo; }
    void SetDropInfo(bool value) { m_dropInfo = value; }

    // Stores a new object under the next free number (generation 0) and returns its reference.
    // Throws InvalidDataException when the file has used up every object number.
    std::shared_ptr<PdfReference> Add(PdfObjectPtr object);
    // Stores an object under an existing number with the generation the file gives it; a later call for
    // the same number wins.
    void Replace(qint32 number, PdfObjectPtr object);
    // The updated file's bytes.
    [[nodiscard]] QByteArray Write();

    // Appends an annotation reference to the page's "Annots". Throws InvalidDataException when the page
    // is not a dictionary.
    void AddAnnotation(const PdfReference &page, const std::shared_ptr<PdfReference> &annotation);
    // Appends field references to the interactive form, creating it when absent; configure sees the form
    // dictionary before it is stored. Throws InvalidDataException when the catalog is missing.
    void AddFields(const std::vector<std::shared_ptr<PdfReference>> &fields,
                   const std::function<void(PdfDictionary &)> &configure = {});
    // Stores a changed interactive-form dictionary where the catalog keeps it: as the object the catalog
    // refers to, or directly inside a changed catalog. Throws InvalidDataException when the catalog is
    // missing.
    void ReplaceForm(const std::shared_ptr<PdfDictionary> &form);
    // The fully qualified names of all fields.
    [[nodiscard]] QSet<QString> FieldNames() const;

private:
    struct Pending {
        PdfObjectPtr Object;
        qint32 Generation = 0;
    };
    struct Written {
        qint64 Offset = 0;
        qint32 Generation = 0;
    };
    using WrittenObjects = std::map<qint32, Written>;

    [[nodiscard]] qint32 TakeNumber();
    [[nodiscard]] PdfObjectPtr Encrypt(const PdfObjectPtr &object, qint32 number, qint32 generation) const;
    [[nodiscard]] std::shared_ptr<PdfDictionary> NewTrailer() const;
    void WriteClassicSection(QByteArray &out, const WrittenObjects &written,
                             const std::shared_ptr<PdfDictionary> &trailer) const;
    void WriteXrefStream(QByteArray &out, WrittenObjects written, const std::shared_ptr<PdfDictionary> &trailer);
    [[nodiscard]] std::vector<PdfObjectPtr> ItemsOf(const PdfObjectPtr &array) const;
    void CollectFieldNames(const PdfObjectPtr &node, const QString &prefix, int depth, QSet<QString> &names,
                           QSet<qint32> &visited) const;

    const PdfFile &m_file;
    std::map<qint32, Pending> m_pending; // ascending object numbers, the order they are written in
    qint32 m_nextNumber;
    bool m_dropInfo = false;
};

} // namespace quorin::pdfengine::writing
