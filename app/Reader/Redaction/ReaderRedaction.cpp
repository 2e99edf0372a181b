// The reader's redaction area: marking every place a text occurs for redaction, applying the redaction
// marks, and the offer to go on when the search limit cut a marking short.

#include "app/Reader/EditHistory.h"
#include "app/Reader/Editing/EditFailures.h"
#include "app/Reader/Marks/MarkTool.h"
#include "app/Reader/PageOperations/PagePlans.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Reader/Redaction/RedactionMarks.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfEditWire.h"
#include "platform/localization/Localizer.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"
#include "ui/shell/NotificationAction.h"
#include "ui/shell/ShellViewModel.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace lumivelle {

namespace {

using quorin::localization::Localizer;
using quorin::pdfengine::PdfPageEdit;
using quorin::ui::shell::NotificationSeverity;
using reader::PdfTabViewModel;
namespace RedactionMarks = reader::RedactionMarks;

// The open tab of a marking's document (known by its edit history) in page, or null once the page or the
// document is gone.
PdfTabViewModel *OpenTabOf(
    const QPointer<ReaderPageViewModel> &page, const std::weak_ptr<reader::EditHistory> &document)
{
    // The shared_ptr keeps the history alive through the search. An expired one ends here, so a
    // null history is never compared with a tab's.
    const std::shared_ptr<reader::EditHistory> history = document.lock();
    if (!page || !history) {
        return nullptr;
    }
    const QList<PdfTabViewModel *> tabs = page->Tabs();
    const auto found = std::find_if(
        tabs.begin(), tabs.end(), [&history](const PdfTabViewModel *tab) { return tab->SharedHistory() == history; });
    return found == tabs.end() ? nullptr : *found;
}

} // namespace

QCoro::Task<> ReaderPageViewModel::RedactTextAsync()
{
    // The tab selected at the start gets the marks, even if the user picks another while the
    // prompt is open.
    QPointer<PdfTabViewModel> tab(SelectedDocument());
    if (!tab) {
        co_return;
    }
    QPointer self(this);
    const Localizer &texts = Localizer::Current();
    const std::optional<QString> answer
        = co_await m_context.Dialogs().PromptAsync(texts.Get(QStringLiteral("pdf.redact.find.title")),
            texts.Get(QStringLiteral("pdf.redact.find.message")), QString());
    // Page and tab can both go while the prompt is open. An answer of nothing but blanks counts as
    // no answer.
    if (!self || !tab || !answer || answer->trimmed().isEmpty()) {
        co_return;
    }
    (void)co_await MarkTextForRedactionAsync(tab, answer->trimmed());
}

// Searches the document, turns the hits into marks and saves them in one change. Gives the number
// of marks, or 0 when nothing was found, the search or the save failed, or the page or tab went
// away. A marking cut short ends in the offer of ReportPartialRedaction, a complete one in a plain
// notice.
QCoro::Task<int> ReaderPageViewModel::MarkTextForRedactionAsync(PdfTabViewModel *tab, QString text)
{
    if (tab == nullptr) {
        co_return 0;
    }
    QPointer self(this);
    QPointer<PdfTabViewModel> guarded(tab);
    const Localizer &texts = Localizer::Current();
    quorin::pdfengine::PdfSearchResult found;
    try {
        found = co_await tab->Document().SearchAsync(text, false);
    } catch (...) {
        if (self) {
            ReportError(texts.Get(QStringLiteral("pdf.edit.failed")),
                reader::EditFailures::MessageOrRethrow(std::current_exception()));
        }
        co_return 0;
    }
    if (!self || !guarded) {
        co_return 0;
    }
    // One change carries at most as many marks as the worker takes edits in one request.
    RedactionMarks::TextMarking marking
        = RedactionMarks::FromHits(found, quorin::pdfengine::worker::PdfEditWire::MaxEdits);
    if (marking.Marks.empty()) {
        if (m_context.Shell() != nullptr) {
            m_context.Shell()->Notify(NotificationSeverity::Info, texts.Get(QStringLiteral("pdf.redact.none.title")),
                texts.Format(QStringLiteral("pdf.redact.notFound"), {text}));
        }
        co_return 0;
    }
    // Count and first page are read before the loop below moves the marks out. The check for an
    // empty list above is what makes front() valid.
    const int count = static_cast<int>(marking.Marks.size());
    const int firstPage = marking.Marks.front().Page;
    std::vector<PdfPageEdit> edits;
    edits.reserve(marking.Marks.size());
    for (quorin::pdfengine::PdfMark &mark : marking.Marks) {
        edits.push_back(
            quorin::pdfengine::PdfMarkEdit {std::make_shared<const quorin::pdfengine::PdfMark>(std::move(mark))});
    }
    // Marks are saved on the selected tab, and the user checks them there.
    SetSelectedDocument(guarded);
    if (!co_await SaveMarksAsync(std::move(edits), firstPage, std::nullopt) || !self) {
        co_return 0;
    }
    if (marking.Partial) {
        if (PdfTabViewModel *marked = SelectedDocument()) {
            ReportPartialRedaction(*marked, text, count);
        }
    } else if (m_context.Shell() != nullptr) {
        m_context.Shell()->Notify(NotificationSeverity::Info, texts.Plural(QStringLiteral("pdf.redact.marked"), count),
            texts.Get(QStringLiteral("pdf.redact.check")));
    }
    co_return count;
}

// Puts the document's history and the text into one RedactionRest with two kinds of holders: the
// notice's command holds it strongly, m_redactionRests weakly. HandOnRedactionRests can therefore
// change what the command will look up, while the list keeps nothing alive. Without a shell no
// notice could carry the offer, so nothing is set up.
void ReaderPageViewModel::ReportPartialRedaction(const PdfTabViewModel &tab, const QString &text, int count)
{
    if (m_context.Shell() == nullptr) {
        return;
    }
    auto rest = std::make_shared<RedactionRest>(RedactionRest {tab.SharedHistory(), text});
    // Entries whose notice has gone are cleared before a new one goes in, so the list does not
    // grow with every partial marking.
    std::erase_if(m_redactionRests, [](const std::weak_ptr<RedactionRest> &kept) { return kept.expired(); });
    m_redactionRests.push_back(rest);
    // The notice takes the command, and with it the marking, which lives as long as the notice does.
    std::shared_ptr<const RedactionRest> marking = rest;
    // The lambda is no coroutine itself. It hands copies of its captures to one, whose frame keeps
    // them even if the command goes away while it runs.
    auto goOn = [self = QPointer(this), marking](std::stop_token) { return ContinueRedactionAsync(self, marking); };
    // It can go on while its document is open (under whatever name a Save As gave it).
    auto isOpen = [self = QPointer(this), marking] { return OpenTabOf(self, marking->History) != nullptr; };
    auto *command = new quorin::ui::AsyncRelayCommand(std::move(goOn), std::move(isOpen), this);
    // The answer of isOpen depends on the open tabs, so the command has to announce a possible
    // change whenever they change.
    connect(
        this, &ReaderPageViewModel::DocumentsChanged, command, &quorin::ui::AsyncRelayCommand::RaiseCanExecuteChanged);
    const Localizer &texts = Localizer::Current();
    m_context.Shell()->Notify(NotificationSeverity::Warning, texts.Plural(QStringLiteral("pdf.redact.partial"), count),
        texts.Format(QStringLiteral("pdf.redact.partial.message"), {text}),
        {quorin::ui::shell::NotificationAction {
            .Text = texts.Get(QStringLiteral("pdf.redact.partial.again")), .Command = command}});
}

// Applies the marks made so far and then marks the same text again. The order matters: the search
// takes no starting point, so with the first marks still unapplied it would come upon the same
// places again. If the new marking is cut short too, it makes its own offer, and the user goes on
// round by round.
QCoro::Task<> ReaderPageViewModel::ContinueRedactionAsync(
    QPointer<ReaderPageViewModel> self, std::shared_ptr<const RedactionRest> rest)
{
    PdfTabViewModel *tab = OpenTabOf(self, rest->History);
    if (tab == nullptr) {
        co_return;
    }
    // The user may have applied the marks already; then only the marking is left to do.
    const std::optional<bool> applied = co_await self->ApplyMarkedRedactionsAsync(tab);
    // An empty optional is not equal to false, so having no marks left to apply does not stop the
    // marking. A declined or failed apply does.
    if (applied == false) {
        co_return;
    }
    // Looked up again because the tab may have gone during the wait. OpenTabOf also gives null for
    // a lost page, so self can be used inside.
    if (PdfTabViewModel *next = OpenTabOf(self, rest->History)) {
        (void)co_await self->MarkTextForRedactionAsync(next, rest->Text);
    }
}

// Points each rest kept for old's history to the history of tab. The command's lambdas share the
// same RedactionRest, so their next lookup finds tab; otherwise the offer would end with the old
// history.
void ReaderPageViewModel::HandOnRedactionRests(const PdfTabViewModel &old, const PdfTabViewModel &tab)
{
    for (const std::weak_ptr<RedactionRest> &kept : m_redactionRests) {
        const std::shared_ptr<RedactionRest> rest = kept.lock();
        if (rest && rest->History.lock() == old.SharedHistory()) {
            rest->History = tab.SharedHistory();
        }
    }
}

// Reduces the three answers of ApplyMarkedRedactionsAsync to two: true and false pass through, and
// the empty one becomes false, with a notice that there was nothing to apply.
QCoro::Task<bool> ReaderPageViewModel::ApplyRedactionsAsync(PdfTabViewModel *tab)
{
    if (tab == nullptr) {
        co_return false;
    }
    QPointer self(this);
    const std::optional<bool> applied = co_await ApplyMarkedRedactionsAsync(tab);
    if (applied.has_value()) {
        co_return *applied;
    }
    if (self && m_context.Shell() != nullptr) {
        const Localizer &texts = Localizer::Current();
        m_context.Shell()->Notify(NotificationSeverity::Info, texts.Get(QStringLiteral("pdf.redact.none.title")),
            texts.Get(QStringLiteral("pdf.redact.none")));
    }
    co_return false;
}

// Collects the marks of every page into a plan, asks the user and applies the plan as one change.
// The answer is empty when there is nothing to apply, false when reading failed, the user
// declined, the page or tab went away or the change did not go through, and true otherwise.
// Callers treat empty and false differently, so keep them apart. tab must not be null, as it is
// used without a check.
QCoro::Task<std::optional<bool>> ReaderPageViewModel::ApplyMarkedRedactionsAsync(PdfTabViewModel *tab)
{
    QPointer self(this);
    QPointer<PdfTabViewModel> guarded(tab);
    const Localizer &texts = Localizer::Current();
    RedactionMarks::ApplyPlan plan;
    try {
        for (int page = 0; page < guarded->PageCount(); ++page) {
            const std::vector<quorin::pdfengine::PdfMark> marks = co_await guarded->Document().GetMarksAsync(page);
            // Checked after every page, since both can go during the wait and the loop condition
            // uses guarded again.
            if (!self || !guarded) {
                co_return false;
            }
            plan.Add(page, marks);
        }
    } catch (...) {
        if (self) {
            ReportError(texts.Get(QStringLiteral("pdf.edit.failed")),
                reader::EditFailures::MessageOrRethrow(std::current_exception()));
        }
        co_return false;
    }
    if (plan.Count == 0) {
        co_return std::nullopt;
    }
    QString message = texts.Format(QStringLiteral("pdf.redact.apply.message"),
        {texts.Plural(QStringLiteral("pdf.redact.areas"), plan.Count),
            texts.Plural(QStringLiteral("pdf.org.pages"), static_cast<qint64>(plan.Pages.size()))});
    if (guarded->Info().SignatureCount > 0) {
        message += QStringLiteral("\n\n") + texts.Get(QStringLiteral("pdf.redact.apply.signed"));
    }
    const bool confirmed
        = co_await m_context.Dialogs().ConfirmAsync(texts.Get(QStringLiteral("pdf.redact.apply.title")), message,
            texts.Get(QStringLiteral("pdf.redact.apply.go")), texts.Get(QStringLiteral("common.cancel")));
    if (!self || !guarded || !confirmed) {
        co_return false;
    }
    // The marks are consumed: neither the Redact tool nor a selected mark outlives them.
    SetTool(reader::MarkTool::Select);
    ClearMarkSelection();
    // plan.Edit() stands for the marks of all the pages read above, so the whole redaction goes in
    // as a single edit.
    const bool changed = co_await ChangeAsync(guarded, reader::PagePlans::Identity(guarded->PageCount()), {plan.Edit()},
        {}, std::nullopt, std::nullopt, true);
    if (changed && self && m_context.Shell() != nullptr) {
        m_context.Shell()->Notify(NotificationSeverity::Success,
            texts.Plural(QStringLiteral("pdf.redact.done"), plan.Count),
            texts.Get(QStringLiteral("pdf.redact.done.save")));
    }
    co_return changed;
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::RedactTextCommand() const
{
    // qobject_cast gives null when the object under this name is not an AsyncRelayCommand.
    return qobject_cast<quorin::ui::AsyncRelayCommand *>(Command("redactTextCommand"));
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::ApplyRedactionsCommand() const
{
    return qobject_cast<quorin::ui::AsyncRelayCommand *>(Command("applyRedactionsCommand"));
}

} // namespace lumivelle
