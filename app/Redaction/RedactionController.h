#pragma once

#include "ui/commands/FeatureController.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lumivelle::reader {
class DocumentContext;
class EditHistory;
class PdfTabViewModel;
} // namespace lumivelle::reader

namespace lumivelle::redaction {

// The reader's redaction: marking every place a text occurs for redaction, and applying the redaction
// marks (drawn with the Redact tool or marked from a text), which removes the content under them for good
// as an undoable change of the working copy. A marking that cannot cover every place at once (a search and
// a change both have a limit) says so and offers to apply what it marked, then mark the rest. UI thread
// only.
class RedactionController : public quorin::ui::commands::FeatureController
{
    Q_OBJECT

public:
    // Called before applied marks go: the marks feature drops the Redact tool and any selected mark.
    using MarksConsumed = std::function<void()>;

    RedactionController(reader::DocumentContext &document, MarksConsumed marksConsumed, QObject *parent);

    // Asks for a text and marks every place it occurs in the selected tab; a blank answer does nothing.
    [[nodiscard]] QCoro::Task<> RedactTextAsync();
    // Marks every occurrence of text (any case) as one change of tab, which becomes the selected tab;
    // answers the number of marks added (0 when there was nothing to mark or after a reported failure).
    [[nodiscard]] QCoro::Task<int> MarkTextForRedactionAsync(reader::PdfTabViewModel *tab, QString text);
    // After a confirmation that counts the marks and warns about signatures, applies every redaction mark
    // of tab; false when there was none, the user declined or the change failed (reported).
    [[nodiscard]] QCoro::Task<bool> ApplyRedactionsAsync(reader::PdfTabViewModel *tab);
    // A save under a new name gives the saved tab a new edit history: the markings of the replaced tab go on
    // with it. Called by every tab swap.
    void HandOnRests(const reader::PdfTabViewModel &old, const reader::PdfTabViewModel &tab);

private:
    // A marking that could not cover every place: its text, and its document, known by the edit history
    // that every change hands on to the tab that replaces the old one.
    struct RedactionRest {
        std::weak_ptr<reader::EditHistory> History;
        QString Text;
    };

    // Applies the redaction marks of tab, read fresh from its document, after the confirmation: none when
    // it has no redaction mark (nothing is said), else whether they were applied (a declined confirmation
    // and a failure, reported, are false).
    [[nodiscard]] QCoro::Task<std::optional<bool>> ApplyMarkedRedactionsAsync(reader::PdfTabViewModel *tab);
    // Says so in a notice whose action goes on with this marking (ContinueRedactionAsync).
    void ReportPartialRedaction(const reader::PdfTabViewModel &tab, const QString &text, int count);
    // The notice's action: applies the marks of the marking's document (after the usual confirmation), then
    // marks its text again, which now finds the places left over. Nothing happens once that document is
    // closed.
    [[nodiscard]] QCoro::Task<> ContinueRedactionAsync(std::shared_ptr<const RedactionRest> rest);
    // Once a document's redaction marks are applied, searches it again for every text marked in it: a text
    // still found is named in a warning instead of the success notice (count areas applied).
    [[nodiscard]] QCoro::Task<> ReportRedactionOutcomeAsync(std::weak_ptr<reader::EditHistory> document, int count);
    // The open tab of a marking's document (known by its edit history), or null once the document is gone.
    [[nodiscard]] reader::PdfTabViewModel *OpenTabOf(const std::weak_ptr<reader::EditHistory> &document) const;
    void ReportFailure(std::exception_ptr error) const;

    reader::DocumentContext &m_document;
    MarksConsumed m_marksConsumed;
    // The markings that notices still offer to go on with; each notice's action owns its own.
    std::vector<std::weak_ptr<RedactionRest>> m_redactionRests;
    // The texts marked for redaction and not yet seen gone, with their documents.
    std::vector<RedactionRest> m_markedTexts;
};

} // namespace lumivelle::redaction
