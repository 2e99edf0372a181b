#pragma once

#include "engine/edits/PdfPageEdit.h"
#include "engine/writing/PdfObject.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorin::pdfengine::writing {
class PdfFile;
class PdfUpdate;
} // namespace quorin::pdfengine::writing

namespace quorin::pdfengine::formdesign {

// A dictionary read from the file together with the number of the object that holds it.
struct NumberedDictionary {
    std::shared_ptr<writing::PdfReference> Reference;
    std::shared_ptr<writing::PdfDictionary> Dictionary;
};

// One field-design edit turned into one incremental update: reads through the opened file, puts every
// new and replaced object into the update, and leaves writing the update to the caller. Objects read
// from the file are shared with its cache, so they are copied before any change.
class FormRevision
{
public:
    // Both must outlive the revision; update must be an update of file.
    FormRevision(const writing::PdfFile &file, writing::PdfUpdate &update);

    void Create(const writing::PdfFieldSpec &spec);
    void Change(const writing::PdfFieldUpdateEdit &edit);
    void Delete(int page, int widgetIndex);

private:
    // What the form needs after every added or changed field: viewers draw the fields without an
    // appearance, and the default font and the fonts of "DA" strings are in the form's resources.
    void Defaults(writing::PdfDictionary &form) const;
    // The on-state name of a button: letters, digits, "-" and "_" of the trimmed value, or Yes when none
    // is left or the result would be Off.
    [[nodiscard]] static QString ExportName(const QString &value);
    // Defaults as the form callback of PdfUpdate::AddFields.
    [[nodiscard]] std::function<void(writing::PdfDictionary &)> FormDefaults() const;
    [[nodiscard]] std::shared_ptr<writing::PdfReference> PageOf(int index) const;
    void JoinRadioGroup(const writing::PdfFieldSpec &spec, const std::shared_ptr<writing::PdfReference> &page,
                        const std::shared_ptr<writing::PdfReference> &group);
    void CreateRadioGroup(const writing::PdfFieldSpec &spec, const QString &name,
                          const std::shared_ptr<writing::PdfReference> &page);
    [[nodiscard]] std::shared_ptr<writing::PdfReference> Widget(const std::shared_ptr<writing::PdfReference> &page,
                                                              const writing::PdfFieldSpec &spec,
                                                              const std::shared_ptr<writing::PdfReference> &parent);
    void AddButtonAppearance(writing::PdfDictionary &widget, writing::PdfDictionary &appearanceCharacteristics,
                             const writing::PdfFieldSpec &spec);
    // The first field whose full name is name, or null.
    [[nodiscard]] std::shared_ptr<writing::PdfReference> FindField(const QString &name) const;
    [[nodiscard]] std::shared_ptr<writing::PdfReference> FindIn(const writing::PdfObjectPtr &kids,
                                                              const QString &parentName, const QString &name,
                                                              int depth, QSet<qint32> &visited) const;
    [[nodiscard]] NumberedDictionary WidgetAt(const std::shared_ptr<writing::PdfReference> &page, int index) const;
    [[nodiscard]] std::optional<NumberedDictionary> ParentOf(const writing::PdfDictionary &widget) const;
    void ChangeParent(const NumberedDictionary &parent, const writing::PdfFieldSpec &spec);
    void ChangeOwnField(writing::PdfDictionary &widget, const writing::PdfFieldSpec &spec) const;
    void RemoveFromPage(const std::shared_ptr<writing::PdfReference> &page, qint32 widget);
    // True when other widgets of the parent remain and the field stays.
    [[nodiscard]] bool RemoveFromParent(const NumberedDictionary &parent, qint32 widget);
    void RemoveFromFields(qint32 field);
    [[nodiscard]] std::vector<writing::PdfObjectPtr> ResolvedItems(const writing::PdfObjectPtr &array) const;

    const writing::PdfFile &m_file;
    writing::PdfUpdate &m_update;
    std::vector<std::shared_ptr<writing::PdfReference>> m_pages;
};

} // namespace quorin::pdfengine::formdesign
