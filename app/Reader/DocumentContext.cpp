/*
 * Holds the state that a reader's features share and guards its one-change rule. TryBeginChange
 * hands out a Change only while none is running, and destroying that Change clears the busy flag,
 * so the caller must keep it for the whole operation. Selection is checked against the tab list,
 * which means a tab has to be in the list before it can be selected. The edit pipeline must be set
 * once before Editing is called.
 */
#include "app/Reader/DocumentContext.h"

#include "app/Reader/IEditPipeline.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/TabListModel.h"
#include "platform/core/AppPaths.h"
#include "platform/core/filesystem/PathGuard.h"
#include "platform/core/filesystem/TempFileManager.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/shell/ShellViewModel.h"

#include <utility>

namespace lumivelle::reader {

DocumentContext::Change::Change(DocumentContext *context, quorin::ui::commands::ChangeTracker::Token token)
    : m_context(context)
    , m_token(std::move(token))
{ }

// Emptying the source leaves one owner, so the busy state ends once however often the change is
// moved.
DocumentContext::Change::Change(Change &&other) noexcept
    : m_context(std::exchange(other.m_context, nullptr))
    , m_token(std::move(other.m_token))
{ }

DocumentContext::Change &DocumentContext::Change::operator=(Change &&other) noexcept
{
    if (this != &other) {
        // Takes over the change held so far, whose destructor then ends it; assigning a change to
        // itself must skip this, or it would end a running one.
        Change ended(std::move(*this));
        m_context = std::exchange(other.m_context, nullptr);
        m_token = std::move(other.m_token);
    }
    return *this;
}

// A moved-from change names no context and ends nothing.
DocumentContext::Change::~Change()
{
    // The pointer is a QPointer and turns null with the context, so a change may outlive it.
    if (m_context) {
        m_context->EndChange();
    }
}

DocumentContext::DocumentContext(quorin::ui::hosting::QuorinContext &services,
    std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> client, const QString &logCategory, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_client(std::move(client))
    , m_logger(services.CreateLogger(logCategory))
    , m_tabs(new TabListModel(this))
{ }

DocumentContext::~DocumentContext() = default;

bool DocumentContext::IsOpen(const PdfTabViewModel *tab) const
{
    return tab != nullptr && m_tabs->Contains(tab);
}

PdfTabViewModel *DocumentContext::SelectedTab() const
{
    return m_selected;
}

void DocumentContext::SelectTab(PdfTabViewModel *tab)
{
    // Null passes as "no tab". Selecting the same tab again emits nothing.
    if (m_selected == tab || (tab != nullptr && !IsOpen(tab))) {
        return;
    }
    m_selected = tab;
    Q_EMIT SelectedTabChanged();
}

std::optional<DocumentContext::Change> DocumentContext::TryBeginChange(const QString &busyText)
{
    if (m_isBusy) {
        return std::nullopt;
    }
    // The text is set before the busy flag, so a listener to IsBusyChanged already reads the new
    // one.
    SetBusyText(busyText);
    Change change(this, m_changes.Begin());
    m_isBusy = true;
    Q_EMIT IsBusyChanged();
    return change;
}

void DocumentContext::EndChange()
{
    if (!m_isBusy) {
        return;
    }
    m_isBusy = false;
    Q_EMIT IsBusyChanged();
}

void DocumentContext::SetBusyText(const QString &value)
{
    if (m_busyText == value) {
        return;
    }
    m_busyText = value;
    Q_EMIT BusyTextChanged();
}

bool DocumentContext::IsAppFile(const QString &path) const
{
    return quorin::core::filesystem::PathGuard::IsInside(m_services.Temp().Root(), path) || IsWorkFile(path);
}

bool DocumentContext::IsWorkFile(const QString &path) const
{
    // The recovery folder is the parent of the runs' work folders, so files of other runs count
    // too.
    return quorin::core::filesystem::PathGuard::IsInside(m_services.Paths().Recovery(), path);
}

void DocumentContext::Notify(
    quorin::ui::shell::NotificationSeverity severity, const QString &title, const QString &message) const
{
    // Without a shell the notice is dropped.
    if (m_services.Shell() != nullptr) {
        m_services.Shell()->Notify(severity, title, message);
    }
}

IEditPipeline &DocumentContext::Editing() const
{
    Q_ASSERT(m_editing != nullptr);
    return *m_editing;
}

void DocumentContext::SetEditing(IEditPipeline &editing)
{
    Q_ASSERT(m_editing == nullptr);
    m_editing = &editing;
}

void DocumentContext::AddSelectables(SelectableItems items)
{
    m_selectables.push_back(std::move(items));
}

} // namespace lumivelle::reader
