/*
 * Backs the start page: recent files with favourites first, a way back to the open documents, and
 * commands that pass their work to the tabs, the shell or the organizer. The recent list is
 * rebuilt in two steps: ListedEntries picks and orders the stored entries, and RefreshRecentFiles
 * brings the rows in line with them. That happens when the page is activated, when the tabs report
 * a change and after a favourite is toggled. The texts are formatted anew at each read, so a
 * change of language or of the document count only has to raise the matching signals.
 */
#include "app/Welcome/WelcomePageViewModel.h"

#include "app/Reader/TabListModel.h"
#include "app/Tabs/TabsController.h"
#include "app/Welcome/RecentFileItem.h"
#include "platform/core/ProductInfo.h"
#include "platform/localization/Localizer.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/Pages/DefaultAppViewModel.h"
#include "ui/RelayCommand.h"
#include "ui/SafetyNet.h"
#include "ui/commands/FeatureController.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/shell/CommandPaletteViewModel.h"
#include "ui/shell/ShellViewModel.h"

#include <QFileInfo>

namespace lumivelle {

namespace {

using quorin::localization::Localizer;

// Null when the parameter holds no object or one of another type; the commands that take a row
// then do nothing.
const RecentFileItem *ItemOf(const QVariant &parameter)
{
    return qobject_cast<const RecentFileItem *>(parameter.value<QObject *>());
}

} // namespace

WelcomePageViewModel::WelcomePageViewModel(
    quorin::ui::hosting::QuorinContext &context, WelcomeReader reader, QObject *parent)
    : PageViewModel(QString::fromLatin1(PageId), QStringLiteral("page.welcome"), QStringLiteral("Icon.Home"), parent)
    , m_context(context)
    , m_reader(std::move(reader))
    , m_recentFiles(new RecentFilesModel(this))
    , m_openCommand(new quorin::ui::AsyncRelayCommand(
          [this](std::stop_token) -> QCoro::Task<> {
              // Looked up at each run. The tabs controller must declare "openCommand" as an
              // AsyncRelayCommand, since the result of the cast is used directly.
              co_await qobject_cast<quorin::ui::AsyncRelayCommand *>(m_reader.Tabs->Command("openCommand"))
                  ->ExecuteAsync();
          },
          this))
    , m_createCommand(new quorin::ui::AsyncRelayCommand(
          [this](std::stop_token) { return m_reader.NewDocument->ExecuteAsync(); }, this))
    , m_organizeCommand(new quorin::ui::AsyncRelayCommand([this](std::stop_token) { return OrganizeAsync(); }, this))
    , m_openRecentCommand(
          new quorin::ui::RelayCommand([this](const QVariant &parameter) { OpenRecent(parameter); }, this))
    , m_toggleFavoriteCommand(
          new quorin::ui::RelayCommand([this](const QVariant &parameter) { ToggleFavorite(parameter); }, this))
    , m_continueReadingCommand(
          new quorin::ui::RelayCommand([this] { m_context.Shell()->Navigate(m_reader.PageId); }, this))
    , m_showCommandsCommand(new quorin::ui::RelayCommand([this] { m_context.Shell()->Palette()->Open(); }, this))
{
    // One signal is passed on as another: the count decides both HasOpenDocuments and
    // OpenDocumentsText.
    connect(m_reader.Documents, &reader::TabListModel::CountChanged, this, &WelcomePageViewModel::OpenDocumentsChanged);
    connect(m_reader.Tabs, &tabs::TabsController::RecentFilesChanged, this,
        quorin::ui::GuardedSlot(QStringLiteral("refreshing the recent files"), [this] { RefreshRecentFiles(); }));
    // The list is read when the page is first shown (OnActivated), not here: a start that goes straight
    // to a document never reads it before its first page.
}

WelcomePageViewModel::~WelcomePageViewModel() = default;

quorin::ui::pages::DefaultAppViewModel *WelcomePageViewModel::DefaultApp() const
{
    // The object belongs to the context; callers must not delete it.
    return &m_context.DefaultApp();
}

QString WelcomePageViewModel::Heading() const
{
    return Localizer::Current().Format(QStringLiteral("welcome.heading"), {m_context.Product().DisplayName});
}

QString WelcomePageViewModel::VersionText() const
{
    return Localizer::Current().Format(QStringLiteral("about.version"), {m_context.Product().VersionText()});
}

bool WelcomePageViewModel::HasRecentFiles() const
{
    // Counts the rows shown, not the entries stored: when every stored file is missing from the
    // disk, this is false.
    return m_recentFiles->Count() > 0;
}

bool WelcomePageViewModel::HasOpenDocuments() const
{
    return m_reader.Documents->Count() > 0;
}

QString WelcomePageViewModel::OpenDocumentsText() const
{
    return Localizer::Current().Plural(QStringLiteral("pdf.welcome.continue.text"), m_reader.Documents->Count());
}

std::vector<quorin::storage::RecentItem> WelcomePageViewModel::ListedEntries() const
{
    // A file that is gone stays in the store and comes back when it reappears.
    std::vector<quorin::storage::RecentItem> favourites;
    std::vector<quorin::storage::RecentItem> others;
    for (quorin::storage::RecentItem &item : m_reader.Tabs->RecentFiles()) {
        // Tested before the limit below, so a missing file does not use up one of the places for
        // other files. A folder at that path does not count as a file either.
        if (!QFileInfo(item.Path).isFile()) {
            continue;
        }
        // Only the other files are limited: with 4 favourites the list can hold
        // MaxOtherRecentFiles + 4 entries.
        if (item.IsFavorite) {
            favourites.push_back(std::move(item));
        } else if (others.size() < MaxOtherRecentFiles) {
            others.push_back(std::move(item));
        }
    }
    // The favourites come first, and each group keeps the order in which the tabs controller gave
    // its entries.
    std::move(others.begin(), others.end(), std::back_inserter(favourites));
    return favourites;
}

void WelcomePageViewModel::RefreshRecentFiles()
{
    // Rows are moved, updated, inserted and removed one by one rather than reset, so that the rows that
    // stay keep their views and the keyboard focus.
    std::vector<quorin::storage::RecentItem> entries = ListedEntries();
    const int count = static_cast<int>(entries.size());
    // Before each round the rows above row already match the entries. Rows A, B, C with entries C,
    // A, D: C moves to the top (C, A, B), A stays, D is inserted at 2 (C, A, D, B), and the loop
    // below removes B.
    for (int row = 0; row < count; ++row) {
        // The search starts at row, as the rows above it are already settled.
        int found = row;
        while (found < m_recentFiles->Count() && m_recentFiles->At(found)->Path() != entries[row].Path) {
            ++found;
        }
        if (found == m_recentFiles->Count()) {
            m_recentFiles->Insert(row, std::make_unique<RecentFileItem>(std::move(entries[row])));
            continue;
        }
        // found may equal row, for an entry that is already in its place.
        m_recentFiles->Move(found, row);
        // Update expects an entry with the row's own path, so it must come after the move. The
        // entry is moved from last, once its path is no longer needed.
        m_recentFiles->At(row)->Update(std::move(entries[row]));
    }
    // What is left past count matched no entry: files that are gone, or that fell outside the
    // limit.
    while (m_recentFiles->Count() > count) {
        m_recentFiles->RemoveAt(m_recentFiles->Count() - 1);
    }
    Q_EMIT RecentFilesRefreshed();
}

void WelcomePageViewModel::OpenRecent(const QVariant &parameter)
{
    const RecentFileItem *item = ItemOf(parameter);
    if (item == nullptr) {
        return;
    }
    // The coroutine takes its values as parameters and captures nothing: parameters are copied
    // into its frame, whereas captures would end with this local lambda. The copied path also
    // stays valid when a refresh removes the row during the opening.
    auto open = [](QPointer<tabs::TabsController> tabs, QString path) -> QCoro::Task<> {
        if (tabs) {
            (void)co_await tabs->OpenFilesAsync({path});
        }
    };
    quorin::ui::StartAndReport(open(m_reader.Tabs, item->Path()), QStringLiteral("opening a recent file"));
}

void WelcomePageViewModel::ToggleFavorite(const QVariant &parameter)
{
    const RecentFileItem *item = ItemOf(parameter);
    if (item == nullptr) {
        return;
    }
    m_context.RecentItems().SetFavorite(
        QString::fromLatin1(quorin::storage::RecentItemsStore::FileKind), item->Path(), !item->IsFavorite());
    // The toggle can move the row to the other group or push it past the limit, which removes it,
    // so item must not be used after this call.
    RefreshRecentFiles();
}

void WelcomePageViewModel::SetOrganizer(QObject *organizer)
{
    m_organizer = organizer;
}

QCoro::Task<> WelcomePageViewModel::OrganizeAsync()
{
    // Each lookup may come up empty: no organizer set, no "commands" object on it, or no such
    // command. The command then ends without doing anything.
    const auto *commands = m_organizer
        ? qobject_cast<quorin::ui::commands::FeatureController *>(m_organizer->property("commands").value<QObject *>())
        : nullptr;
    auto *addFiles
        = commands ? qobject_cast<quorin::ui::AsyncRelayCommand *>(commands->Command("addFilesCommand")) : nullptr;
    if (addFiles != nullptr) {
        co_await addFiles->ExecuteAsync();
    }
}

void WelcomePageViewModel::OnActivated()
{
    // Reads the list at each showing, so files deleted or restored in the meantime are noticed
    // without a signal from the store.
    RefreshRecentFiles();
}

QCoro::Task<bool> WelcomePageViewModel::HandleFilesDroppedAsync(QStringList paths)
{
    co_return co_await m_reader.Tabs->HandleFilesDroppedAsync(std::move(paths));
}

void WelcomePageViewModel::OnLanguageChanged()
{
    Q_EMIT HeadingChanged();
    Q_EMIT VersionTextChanged();
    // The count is the same, but its sentence is translated text. The recent rows need no signal,
    // as they show file names.
    Q_EMIT OpenDocumentsChanged();
}

} // namespace lumivelle
