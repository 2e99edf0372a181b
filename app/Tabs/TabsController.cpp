/*
 * Builds the tab commands and holds the basic operations on the strip that opening, closing and
 * pinning rely on. A command unwraps its parameter into a tab and runs a method of the controller.
 * AddTab, MoveTab and DetachTab first change the tab list shared through DocumentContext and then
 * call SaveSession, so the session is saved from the strip as it is after the change.
 */
#include "app/Tabs/TabsController.h"

#include "app/Reader/DocumentContext.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/TabListModel.h"
#include "app/Reader/WorkspaceStateStore.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "ui/SafetyNet.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/shell/ShellViewModel.h"

#include <QFileInfo>

#include <algorithm>

namespace lumivelle::tabs {

namespace {

using quorin::ui::commands::Async;
using quorin::ui::commands::AsyncWithParameter;
using quorin::ui::commands::Plain;
using quorin::ui::commands::WithParameter;
using reader::PdfTabViewModel;

const QString fileKind = QString::fromLatin1(quorin::storage::RecentItemsStore::FileKind);

// Gives null for an empty parameter or an object of another type, so the methods run by tab
// commands must cope with a null tab.
PdfTabViewModel *TabOf(const QVariant &parameter)
{
    return qobject_cast<PdfTabViewModel *>(parameter.value<QObject *>());
}

} // namespace

TabsController::TabsController(
    reader::DocumentContext &document, TabsServices services, bool isSecondary, QObject *parent)
    : FeatureController(this, parent)
    , m_document(document)
    , m_services(std::move(services))
    , m_isSecondary(isSecondary)
    , m_state(std::make_unique<reader::WorkspaceStateStore>(document.Services().State(), document.Logger()))
{
    // Commands with a tab parameter are the tab strip's and the tab menu's: the palette has no tab to give.
    const auto withTab = [this](QCoro::Task<> (TabsController::*run)(PdfTabViewModel *)) {
        // run is captured by value because the command is called long after this constructor, and
        // withTab with it, is gone.
        return AsyncWithParameter([this, run](QVariant tab) { return (this->*run)(TabOf(tab)); });
    };
    const auto withTabNow = [this](void (TabsController::*run)(PdfTabViewModel *)) {
        return WithParameter([this, run](const QVariant &tab) { (this->*run)(TabOf(tab)); });
    };
    Declare({
        {"openCommand", "pdf.open", "pdf.cmd.open", "Ctrl+O", nullptr, {}, Async([this] { return OpenAsync(); })},
        {"openRecentCommand", nullptr, nullptr, nullptr, nullptr, {},
            AsyncWithParameter([this](QVariant item) { return OpenRecentAsync(std::move(item)); })},
        {"closeCommand", nullptr, nullptr, nullptr, nullptr, {}, withTab(&TabsController::CloseAsync)},
        {"closeCurrentCommand", "pdf.close", "pdf.cmd.close", "Ctrl+W", nullptr, {},
            Async([this] { return CloseCurrentAsync(); })},
        {"closeAllCommand", "pdf.closeAll", "pdf.cmd.closeAll", nullptr, nullptr, {},
            Async([this] { return CloseAllAsync(); })},
        {"closeOthersCommand", nullptr, nullptr, nullptr, nullptr, {}, withTab(&TabsController::CloseOthersAsync)},
        {"closeToTheRightCommand", nullptr, nullptr, nullptr, nullptr, {},
            withTab(&TabsController::CloseToTheRightAsync)},
        {"copyTabPathCommand", nullptr, nullptr, nullptr, nullptr, {}, withTab(&TabsController::CopyTabPathAsync)},
        {"revealTabCommand", nullptr, nullptr, nullptr, nullptr, {}, withTab(&TabsController::RevealTabAsync)},
        {"togglePinCommand", nullptr, nullptr, nullptr, nullptr, {}, withTabNow(&TabsController::TogglePin)},
        {"showTabPropertiesCommand", nullptr, nullptr, nullptr, nullptr, {},
            withTabNow(&TabsController::ShowTabProperties)},
        // Without a tab it moves the selected one, so the palette offers it too.
        {"openInNewWindowCommand", "pdf.openInNewWindow", "pdf.cmd.openInNewWindow", nullptr, nullptr,
            [this] { return canOpenInNewWindow(nullptr); }, withTabNow(&TabsController::OpenInNewWindow)},
        {"organizeCurrentCommand", "pdf.organizeCurrent", "pdf.cmd.organizeCurrent", nullptr, nullptr, {},
            Plain([this] { OrganizeCurrent(); })},
    });
    // canOpenInNewWindow reads both the busy state and the selected tab, so the commands'
    // availability has to be announced again when either changes.
    connect(&m_document, &reader::DocumentContext::IsBusyChanged, this, &TabsController::RaiseCanExecute);
    connect(&m_document, &reader::DocumentContext::SelectedTabChanged, this, &TabsController::RaiseCanExecute);
    // A secondary reader skips the restore. The queued call is bound to this object, so Qt drops
    // it when the controller is destroyed before the event loop gets there.
    if (!m_isSecondary) {
        // Posted, so that it runs once the pages exist and the shell is built.
        QMetaObject::invokeMethod(
            this,
            [this] { quorin::ui::StartAndReport(RestoreSessionAsync(), QStringLiteral("restoring the workspace")); },
            Qt::QueuedConnection);
    }
}

// Defined here because the header only forward-declares WorkspaceStateStore, and the unique_ptr
// needs the complete type to delete it.
TabsController::~TabsController() = default;

// Returned by value, so the bulk closes can filter their list without changing the strip.
QList<PdfTabViewModel *> TabsController::Tabs() const
{
    return m_document.Tabs()->Items();
}

void TabsController::AddTab(PdfTabViewModel *tab)
{
    // The tabs are the reader page's children, as the features are: they go after every feature.
    tab->setParent(parent());
    m_document.Tabs()->Append(tab);
    SaveSession();
}

// When TogglePin pins the tab in row 3 while only row 0 is pinned, it passes 3 and 1.
void TabsController::MoveTab(int from, int to)
{
    m_document.Tabs()->Move(from, to);
    SaveSession();
}

// The tab must be in the strip, since its index goes to RemoveAt unchecked. CloseAsync calls this
// before DisposeTabAsync, so the strip no longer lists the tab when it is deleted.
void TabsController::DetachTab(PdfTabViewModel *tab)
{
    reader::TabListModel &tabs = *m_document.Tabs();
    // Read before the removal, while the selection is still the one the user left.
    const bool moveSelection = m_document.SelectedTab() == tab || !m_document.SelectedTab();
    const int index = tabs.IndexOf(tab);
    tabs.RemoveAt(index);
    if (moveSelection) {
        const int count = tabs.Count();
        // After the removal the same index names the tab that followed. Removing row 1 of three
        // leaves two tabs and selects min(1, 1) = 1, the former row 2; removing row 2 selects
        // min(2, 1) = 1, the new last one.
        m_document.SelectTab(count == 0 ? nullptr : tabs.At(std::min(index, count - 1)));
    }
    SaveSession();
}

std::vector<quorin::storage::RecentItem> TabsController::RecentFiles() const
{
    return m_document.Services().RecentItems().List(fileKind);
}

void TabsController::RecordOpened(const QString &path)
{
    // Stored before the signal, because a listener that answers it with RecentFiles reads the
    // store and would otherwise miss this entry.
    m_document.Services().RecentItems().Touch(fileKind, path, QFileInfo(path).fileName(), RecentRetain);
    Q_EMIT RecentFilesChanged();
}

void TabsController::OrganizeCurrent()
{
    // Without a selected tab nothing is emitted. The name is taken from Path because the working
    // copy's own file name need not be the one the user knows.
    if (const PdfTabViewModel *tab = m_document.SelectedTab()) {
        Q_EMIT OrganizeRequested(tab->WorkingPath(), QFileInfo(tab->Path()).fileName());
    }
}

void TabsController::ReportError(const QString &title, const QString &message) const
{
    m_document.Notify(quorin::ui::shell::NotificationSeverity::Error, title, message);
}

} // namespace lumivelle::tabs
