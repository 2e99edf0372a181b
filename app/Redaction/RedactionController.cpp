// The reader's redaction: marking every place a text occurs for redaction, applying the redaction marks,
// and the offer to go on when the search limit cut a marking short.

#include "app/Redaction/RedactionController.h"

#include "app/Reader/DocumentContext.h"
#include "app/Reader/EditHistory.h"
#include "app/Reader/Editing/EditFailures.h"
#include "app/Reader/IEditPipeline.h"
#include "app/Reader/PageOperations/PagePlans.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/TabListModel.h"
#include "app/Redaction/RedactionMarks.h"
#include "engine/PdfOutlineItem.h"
#include "engine/PdfTextSearch.h"
#include "engine/forms/PdfFormField.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfEditWire.h"
#include "platform/localization/Localizer.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/commands/WhileAlive.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"
#include "ui/shell/NotificationAction.h"
#include "ui/shell/ShellViewModel.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace lumivelle::redaction {

namespace {

using quorin::localization::Localizer;
using quorin::pdfengine::PdfPageEdit;
using quorin::ui::commands::Async;
using quorin::ui::commands::WhileAlive;
using quorin::ui::shell::NotificationSeverity;
using reader::PdfTabViewModel;

// A command runs an operation for its effect; whether it changed anything is for its other callers.
QCoro::Task<> Drop(QCoro::Task<bool> task)
{
    (void)co_await std::move(task);
}

// Whether text occurs in what, read as the page search reads a page.
bool Holds(const QString &what, const QString &text)
{
    return !quorin::pdfengine::PdfTextSearch::FindAll(what, text, false).empty();
}

// Walks the tree depth first and stops at the first title that holds the text. An item without
// children ends the recursion, as any_of over an empty list is false.
bool InOutline(const std::vector<quorin::pdfengine::PdfOutlineItem> &items, const QString &text)
{
    return std::any_of(items.begin(), items.end(), [&text](const quorin::pdfengine::PdfOutlineItem &item) {
        return Holds(item.Title, text) || InOutline(item.Children, text);
    });
}

// Where text can still be found in document, as the keys of the places' names: its pages, bookmark
// titles, document properties, comments and form field values.
QCoro::Task<QStringList> RemainingPlacesAsync(
    std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument> document, QString text)
{
    QStringList places;
    if (!(co_await document->SearchAsync(text, false)).Hits.empty()) {
        places << QStringLiteral("pdf.redact.place.pages");
    }
    if (InOutline(co_await document->GetOutlineAsync(), text)) {
        places << QStringLiteral("pdf.redact.place.bookmarks");
    }
    const quorin::pdfengine::PdfDocumentInfo info = document->Info();
    const QStringList properties {info.Title, info.Author, info.Subject, info.Keywords};
    if (std::any_of(
            properties.begin(), properties.end(), [&text](const QString &value) { return Holds(value, text); })) {
        places << QStringLiteral("pdf.redact.place.properties");
    }
    bool comment = false;
    // Stops at the first page with a matching comment: every page is a separate awaited read, and
    // the result names only the kind of place, not the page.
    for (int page = 0; page < document->PageCount() && !comment; ++page) {
        const std::vector<quorin::pdfengine::PdfMark> marks = co_await document->GetMarksAsync(page);
        comment = std::any_of(marks.begin(), marks.end(),
            [&text](const quorin::pdfengine::PdfMark &mark) { return Holds(mark.ContentsText(), text); });
    }
    if (comment) {
        places << QStringLiteral("pdf.redact.place.comments");
    }
    const std::vector<quorin::pdfengine::PdfFormField> fields = co_await document->GetFormFieldsAsync();
    if (std::any_of(fields.begin(), fields.end(),
            [&text](const quorin::pdfengine::PdfFormField &field) { return Holds(field.Value, text); })) {
        places << QStringLiteral("pdf.redact.place.fields");
    }
    co_return places;
}

} // namespace

RedactionController::RedactionController(
    reader::DocumentContext &document, MarksConsumed marksConsumed, QObject *parent)
    : FeatureController(this, parent)
    , m_document(document)
    , m_marksConsumed(std::move(marksConsumed))
{
    // Reads the selection anew at each call, so the commands hold no tab pointer that could go
    // stale.
    auto hasTab = [this] { return m_document.SelectedTab() != nullptr; };
    Declare({
        {"redactTextCommand", "pdf.redactText", "pdf.cmd.redactText", nullptr, nullptr, hasTab,
            Async([this] { return RedactTextAsync(); })},
        {"applyRedactionsCommand", "pdf.applyRedactions", "pdf.cmd.applyRedactions", nullptr, nullptr, hasTab,
            Async([this] { return Drop(ApplyRedactionsAsync(m_document.SelectedTab())); })},
    });
    // The commands depend on the selection, which they do not watch themselves; this makes them
    // ask hasTab again when it changes.
    connect(&m_document, &reader::DocumentContext::SelectedTabChanged, this, [this] { RaiseCanExecute(); });
}

// Identifies a document by its shared edit history, not by a tab pointer or a file name. The
// result is null when the history is gone or no open tab uses it. Callers look the tab up again
// after an await instead of keeping the earlier pointer, since the tab may have been closed or
// replaced by then.
PdfTabViewModel *RedactionController::OpenTabOf(const std::weak_ptr<reader::EditHistory> &document) const
{
    const std::shared_ptr<reader::EditHistory> history = document.lock();
    if (!history) {
        return nullptr;
    }
    const QList<PdfTabViewModel *> tabs = m_document.Tabs()->Items();
    const auto found = std::find_if(
        tabs.begin(), tabs.end(), [&history](const PdfTabViewModel *tab) { return tab->SharedHistory() == history; });
    return found == tabs.end() ? nullptr : *found;
}

void RedactionController::ReportFailure(std::exception_ptr error) const
{
    m_document.Notify(NotificationSeverity::Error, Localizer::Current().Get(QStringLiteral("pdf.edit.failed")),
        reader::EditFailures::MessageOrRethrow(error));
}

QCoro::Task<> RedactionController::RedactTextAsync()
{
    QPointer<PdfTabViewModel> tab(m_document.SelectedTab());
    if (!tab) {
        co_return;
    }
    const Localizer &texts = Localizer::Current();
    const std::optional<QString> answer = co_await WhileAlive(this,
        m_document.Services().Dialogs().PromptAsync(texts.Get(QStringLiteral("pdf.redact.find.title")),
            texts.Get(QStringLiteral("pdf.redact.find.message")), QString()));
    // The tab can be closed while the prompt is open, which clears the QPointer. No answer and an
    // answer of nothing but spaces both end the command without a notice.
    if (!tab || !answer || answer->trimmed().isEmpty()) {
        co_return;
    }
    (void)co_await MarkTextForRedactionAsync(tab, answer->trimmed());
}

// Searches the document, turns the hits into marks, saves them as one change and remembers the
// text so that it can be looked for after the marks are applied. The result is the number of marks
// saved, or 0 for a null tab, a failed search, no hits, a tab closed meanwhile or a save that did
// not go through. The text is taken by value because the coroutine outlives the caller's
// temporary.
QCoro::Task<int> RedactionController::MarkTextForRedactionAsync(PdfTabViewModel *tab, QString text)
{
    if (tab == nullptr) {
        co_return 0;
    }
    // Not WhileAlive: a failed search is reported only while this controller is there to report it.
    QPointer self(this);
    QPointer<PdfTabViewModel> guarded(tab);
    const Localizer &texts = Localizer::Current();
    quorin::pdfengine::PdfSearchResult found;
    try {
        found = co_await tab->Document().SearchAsync(text, false);
    } catch (...) {
        if (self) {
            ReportFailure(std::current_exception());
        }
        co_return 0;
    }
    // The controller or the tab may have been destroyed during the search, so no member may be
    // used before this check.
    if (!self || !guarded) {
        co_return 0;
    }
    // One change carries at most as many marks as the worker takes edits in one request.
    RedactionMarks::TextMarking marking
        = RedactionMarks::FromHits(found, quorin::pdfengine::worker::PdfEditWire::MaxEdits);
    if (marking.Marks.empty()) {
        m_document.Notify(NotificationSeverity::Info, texts.Get(QStringLiteral("pdf.redact.none.title")),
            texts.Format(QStringLiteral("pdf.redact.notFound"), {text}));
        co_return 0;
    }
    // The count and the first page are read before the loop below moves the marks out of the
    // vector.
    const int count = static_cast<int>(marking.Marks.size());
    const int firstPage = marking.Marks.front().Page;
    std::vector<PdfPageEdit> edits;
    edits.reserve(marking.Marks.size());
    for (quorin::pdfengine::PdfMark &mark : marking.Marks) {
        mark.Text = text; // applying the mark replaces the text outside the pages too
        edits.push_back(
            quorin::pdfengine::PdfMarkEdit {std::make_shared<const quorin::pdfengine::PdfMark>(std::move(mark))});
    }
    // Marks are saved on the selected tab, and the user checks them there.
    m_document.SelectTab(guarded);
    if (!co_await WhileAlive(this, m_document.Editing().SaveMarksAsync(std::move(edits), firstPage, std::nullopt))) {
        co_return 0;
    }
    if (PdfTabViewModel *marked = m_document.SelectedTab()) {
        const std::shared_ptr<reader::EditHistory> &history = marked->SharedHistory();
        // Marking the same text twice in one document keeps a single entry, so the check after
        // applying searches for it and names it once. The same text in another document has a
        // different history and gets its own entry.
        const bool known = std::any_of(m_markedTexts.begin(), m_markedTexts.end(),
            [&](const RedactionRest &rest) { return rest.Text == text && rest.History.lock() == history; });
        if (!known) {
            m_markedTexts.push_back({history, text});
        }
    }
    if (marking.Partial) {
        if (PdfTabViewModel *marked = m_document.SelectedTab()) {
            ReportPartialRedaction(*marked, text, count);
        }
    } else {
        m_document.Notify(NotificationSeverity::Info, texts.Plural(QStringLiteral("pdf.redact.marked"), count),
            texts.Get(QStringLiteral("pdf.redact.check")));
    }
    co_return count;
}

// Warns that only part of the places were marked and offers a button that goes on. Without a shell
// there is nowhere to show the offer, so nothing is created.
void RedactionController::ReportPartialRedaction(const PdfTabViewModel &tab, const QString &text, int count)
{
    quorin::ui::shell::ShellViewModel *shell = m_document.Services().Shell();
    if (shell == nullptr) {
        return;
    }
    // Shared on purpose: the command reads this object through its own pointer, while HandOnRests
    // rewrites the history in it through m_redactionRests. An offer already on screen therefore
    // follows its document to another tab.
    auto rest = std::make_shared<RedactionRest>(RedactionRest {tab.SharedHistory(), text});
    // The list holds weak pointers only, so it does not keep the rest of a dismissed notice alive.
    // Expired entries are swept out whenever a new one is added.
    std::erase_if(m_redactionRests, [](const std::weak_ptr<RedactionRest> &kept) { return kept.expired(); });
    m_redactionRests.push_back(rest);
    // The notice takes the command, and with it the marking, which lives as long as the notice does. The
    // command is a child of this controller, so it never runs once the controller is gone.
    std::shared_ptr<const RedactionRest> marking = rest;
    auto goOn = [this, marking](std::stop_token) { return ContinueRedactionAsync(marking); };
    // It can go on while its document is open (under whatever name a Save As gave it).
    auto isOpen = [this, marking] { return OpenTabOf(marking->History) != nullptr; };
    auto *command = new quorin::ui::AsyncRelayCommand(std::move(goOn), std::move(isOpen), this);
    // Closing a tab can make isOpen false, and the button must then be disabled. The command is
    // the receiver, so the connection ends with it.
    connect(m_document.Tabs(), &quorin::ui::shell::ObjectRefListModel::CountChanged, command,
        &quorin::ui::AsyncRelayCommand::RaiseCanExecuteChanged);
    const Localizer &texts = Localizer::Current();
    shell->Notify(NotificationSeverity::Warning, texts.Plural(QStringLiteral("pdf.redact.partial"), count),
        texts.Format(QStringLiteral("pdf.redact.partial.message"), {text}),
        {quorin::ui::shell::NotificationAction {
            .Text = texts.Get(QStringLiteral("pdf.redact.partial.again")), .Command = command}});
}

// Applies the marks that are already there before it searches again, so that the new search can
// reach the places the limit left out. If 500 of 700 places were marked, applying those 500 leaves
// the other 200 for the second marking, which makes a further offer if it is cut short too.
QCoro::Task<> RedactionController::ContinueRedactionAsync(std::shared_ptr<const RedactionRest> rest)
{
    PdfTabViewModel *tab = OpenTabOf(rest->History);
    if (tab == nullptr) {
        co_return;
    }
    // The user may have applied the marks already; then only the marking is left to do.
    const std::optional<bool> applied = co_await WhileAlive(this, ApplyMarkedRedactionsAsync(tab));
    // The result has three states, and an empty optional does not compare equal to false. Only a
    // real false, from a cancelled, failed or interrupted apply, stops here; true and "no marks
    // found" both go on to the marking.
    if (applied == false) {
        co_return;
    }
    // Looked up again because the tab may be gone after the change, and because HandOnRests may
    // have put another history into rest during the await.
    if (PdfTabViewModel *next = OpenTabOf(rest->History)) {
        (void)co_await MarkTextForRedactionAsync(next, rest->Text);
    }
}

// Moves everything keyed by the old tab's history to the new tab's: the offers still on screen and
// the texts marked so far. Otherwise OpenTabOf would not find the document under the old history
// once the old tab is gone, so the offer would be disabled and the marked texts would miss the
// check after applying.
void RedactionController::HandOnRests(const PdfTabViewModel &old, const PdfTabViewModel &tab)
{
    for (const std::weak_ptr<RedactionRest> &kept : m_redactionRests) {
        const std::shared_ptr<RedactionRest> rest = kept.lock();
        if (rest && rest->History.lock() == old.SharedHistory()) {
            rest->History = tab.SharedHistory();
        }
    }
    for (RedactionRest &marked : m_markedTexts) {
        if (marked.History.lock() == old.SharedHistory()) {
            marked.History = tab.SharedHistory();
        }
    }
}

// Looks for each marked text of the document after the marks were applied, then reports either
// success or the places where texts remain. A text that is still found returns to m_markedTexts,
// so the next apply checks it again; one that is gone is forgotten. A document without remembered
// texts, such as one where only areas were marked, skips the search and gets the success notice.
QCoro::Task<> RedactionController::ReportRedactionOutcomeAsync(std::weak_ptr<reader::EditHistory> document, int count)
{
    QPointer self(this);
    const Localizer &texts = Localizer::Current();
    const std::shared_ptr<reader::EditHistory> history = document.lock();
    // The document's texts are taken out; those still found go back in. Texts of closed documents go.
    std::vector<RedactionRest> checked;
    std::vector<RedactionRest> others;
    for (RedactionRest &rest : m_markedTexts) {
        if (!rest.History.expired()) {
            (rest.History.lock() == history ? checked : others).push_back(std::move(rest));
        }
    }
    // The member is replaced before the first await and the loop runs over the local list. A text
    // marked while a search is pending is thus appended to the member without disturbing the loop.
    m_markedTexts = std::move(others);
    QStringList remaining;
    for (const RedactionRest &marked : checked) {
        // Found anew for every text, because the tab can be closed during the previous search. The
        // check then ends without a notice.
        QPointer<PdfTabViewModel> tab(OpenTabOf(document));
        if (!tab) {
            co_return;
        }
        // Not WhileAlive: a failed search is reported only while this controller is there to report it.
        QStringList places;
        try {
            // Passing the shared document keeps it alive until the search has finished, even if
            // the tab is closed meanwhile.
            places = co_await RemainingPlacesAsync(tab->SharedDocument(), marked.Text);
        } catch (...) {
            if (self && tab) {
                ReportFailure(std::current_exception());
            }
            co_return;
        }
        if (!self) {
            co_return;
        }
        if (!places.isEmpty()) {
            // The places arrive as localization keys and become words only here. A text found on
            // pages and in comments gives one line with the text and both names, separated by a
            // comma.
            QStringList names;
            for (const QString &place : places) {
                names << texts.Get(place);
            }
            remaining << texts.Format(
                QStringLiteral("pdf.redact.remains"), {marked.Text, names.join(QStringLiteral(", "))});
            m_markedTexts.push_back(marked);
        }
    }
    if (remaining.isEmpty()) {
        m_document.Notify(NotificationSeverity::Success, texts.Plural(QStringLiteral("pdf.redact.done"), count),
            texts.Get(QStringLiteral("pdf.redact.done.save")));
    } else {
        const QString advice = texts.Get(QStringLiteral("pdf.redact.remains.advice"));
        m_document.Notify(NotificationSeverity::Warning, texts.Get(QStringLiteral("pdf.redact.remains.title")),
            remaining.join(QLatin1Char('\n')) + QLatin1Char('\n') + advice);
    }
}

// Reduces the three-state result to whether the document changed. Having no marks to apply counts
// as unchanged and is the one case that gets its own notice here; ContinueRedactionAsync calls the
// inner method directly, since for it that case is no reason to stop.
QCoro::Task<bool> RedactionController::ApplyRedactionsAsync(PdfTabViewModel *tab)
{
    if (tab == nullptr) {
        co_return false;
    }
    const std::optional<bool> applied = co_await WhileAlive(this, ApplyMarkedRedactionsAsync(tab));
    if (applied.has_value()) {
        co_return *applied;
    }
    const Localizer &texts = Localizer::Current();
    m_document.Notify(NotificationSeverity::Info, texts.Get(QStringLiteral("pdf.redact.none.title")),
        texts.Get(QStringLiteral("pdf.redact.none")));
    co_return false;
}

// Collects the redaction marks of all pages, asks for confirmation and applies them as one change.
// The result is empty when there are no marks, true when the document changed, and false when the
// user declined, the tab was closed, reading failed or the change did not go through. The tab must
// not be null: it is used at once, and both callers check it first.
QCoro::Task<std::optional<bool>> RedactionController::ApplyMarkedRedactionsAsync(PdfTabViewModel *tab)
{
    // Not WhileAlive while reading the marks: a failed read is reported only while this controller is there.
    QPointer self(this);
    QPointer<PdfTabViewModel> guarded(tab);
    const Localizer &texts = Localizer::Current();
    RedactionMarks::ApplyPlan plan;
    try {
        for (int page = 0; page < guarded->PageCount(); ++page) {
            const std::vector<quorin::pdfengine::PdfMark> marks = co_await guarded->Document().GetMarksAsync(page);
            // Must stand before the next turn of the loop, whose condition reads the page count
            // through guarded.
            if (!self || !guarded) {
                co_return false;
            }
            plan.Add(page, marks);
        }
    } catch (...) {
        if (self) {
            ReportFailure(std::current_exception());
        }
        co_return false;
    }
    // Returns before the dialog and before m_marksConsumed, so a caller that gets the empty result
    // knows that nothing was asked or altered.
    if (plan.Count == 0) {
        co_return std::nullopt;
    }
    QString message = texts.Format(QStringLiteral("pdf.redact.apply.message"),
        {texts.Plural(QStringLiteral("pdf.redact.areas"), plan.Count),
            texts.Plural(QStringLiteral("pdf.org.pages"), static_cast<qint64>(plan.Pages.size()))});
    // The two additions are independent: a signed document whose marks also carry texts gets both
    // paragraphs.
    if (plan.HasTexts) {
        message += QStringLiteral("\n\n") + texts.Get(QStringLiteral("pdf.redact.apply.elsewhere"));
    }
    if (guarded->Info().SignatureCount > 0) {
        message += QStringLiteral("\n\n") + texts.Get(QStringLiteral("pdf.redact.apply.signed"));
    }
    const bool confirmed = co_await WhileAlive(this,
        m_document.Services().Dialogs().ConfirmAsync(texts.Get(QStringLiteral("pdf.redact.apply.title")), message,
            texts.Get(QStringLiteral("pdf.redact.apply.go")), texts.Get(QStringLiteral("common.cancel"))));
    // The tab can be closed while the dialog is open. Declining must leave before m_marksConsumed,
    // because the marks then stay in the document and can still be selected.
    if (!guarded || !confirmed) {
        co_return false;
    }
    // The marks are consumed: neither the Redact tool nor a selected mark outlives them.
    m_marksConsumed();
    // Taken before the change, after which the tab pointer may no longer be valid. It is weak so
    // that waiting for the change does not by itself keep the history of a closed document alive.
    const std::weak_ptr<reader::EditHistory> document = guarded->SharedHistory();
    const bool changed = co_await WhileAlive(this,
        m_document.Editing().ChangeAsync(guarded, reader::PagePlans::Identity(guarded->PageCount()), {plan.Edit()}, {},
            std::nullopt, std::nullopt, true));
    if (changed) {
        // Awaited before returning, so that ContinueRedactionAsync starts its next marking only
        // once this check has finished with the remembered texts.
        co_await ReportRedactionOutcomeAsync(document, plan.Count);
    }
    co_return changed;
}

} // namespace lumivelle::redaction
