#pragma once

#include "app/Welcome/WelcomeReader.h"
#include "platform/storage/RecentItemsStore.h"
#include "ui/ObjectListModel.h"
#include "ui/shell/PageViewModel.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

namespace quorin::ui {
class AsyncRelayCommand;
class RelayCommand;
} // namespace quorin::ui
namespace quorin::ui::pages {
class DefaultAppViewModel;
}
namespace quorin::ui::hosting {
class QuorinContext;
}

namespace lumivelle {

class RecentFileItem;

using RecentFilesModel = quorin::ui::ObjectListModel<RecentFileItem>;

// The start page: the product's name and version, the main tasks, the recent files with favourites
// pinned first, and the key hints. It holds no documents: every action goes to the reader page or the
// shell. UI thread only.
class WelcomePageViewModel : public quorin::ui::shell::PageViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the product module")
    Q_PROPERTY(QString heading READ Heading NOTIFY HeadingChanged)
    Q_PROPERTY(QString versionText READ VersionText NOTIFY VersionTextChanged)
    Q_PROPERTY(QAbstractListModel *recentFiles READ RecentFilesList CONSTANT)
    Q_PROPERTY(bool hasRecentFiles READ HasRecentFiles NOTIFY RecentFilesRefreshed)
    Q_PROPERTY(bool hasNoRecentFiles READ HasNoRecentFiles NOTIFY RecentFilesRefreshed)
    Q_PROPERTY(bool hasOpenDocuments READ HasOpenDocuments NOTIFY OpenDocumentsChanged)
    Q_PROPERTY(QString openDocumentsText READ OpenDocumentsText NOTIFY OpenDocumentsChanged)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *openCommand READ OpenCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *createCommand READ CreateCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *organizeCommand READ OrganizeCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *openRecentCommand READ OpenRecentCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *toggleFavoriteCommand READ ToggleFavoriteCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *continueReadingCommand READ ContinueReadingCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *showCommandsCommand READ ShowCommandsCommand CONSTANT)
    Q_PROPERTY(quorin::ui::pages::DefaultAppViewModel *defaultApp READ DefaultApp CONSTANT)
    Q_MOC_INCLUDE("ui/Pages/DefaultAppViewModel.h")
    Q_MOC_INCLUDE("ui/AsyncRelayCommand.h")
    Q_MOC_INCLUDE("ui/RelayCommand.h")
    Q_MOC_INCLUDE("app/Welcome/RecentFileItem.h")

public:
    static constexpr const char *PageId = "welcome";
    // Non-favourites shown after the favourites, which have no cap of their own.
    static constexpr int MaxOtherRecentFiles = 8;

    WelcomePageViewModel(quorin::ui::hosting::QuorinContext &context, WelcomeReader reader, QObject *parent = nullptr);
    ~WelcomePageViewModel() override;

    [[nodiscard]] QString Heading() const;
    [[nodiscard]] QString VersionText() const;
    [[nodiscard]] RecentFilesModel *RecentFiles() const { return m_recentFiles; }
    [[nodiscard]] bool HasRecentFiles() const;
    [[nodiscard]] bool HasNoRecentFiles() const { return !HasRecentFiles(); }
    [[nodiscard]] bool HasOpenDocuments() const;
    [[nodiscard]] QString OpenDocumentsText() const;

    // The reader's picker and opening.
    [[nodiscard]] quorin::ui::AsyncRelayCommand *OpenCommand() const { return m_openCommand; }
    // The reader's new-document dialog.
    [[nodiscard]] quorin::ui::AsyncRelayCommand *CreateCommand() const { return m_createCommand; }
    // The organizer's picker and adding the chosen files; nothing without an organizer.
    [[nodiscard]] quorin::ui::AsyncRelayCommand *OrganizeCommand() const { return m_organizeCommand; }
    // The organizer page, whose declared "addFilesCommand" (in its "commands") the organize task runs. Set by
    // the module after construction; it may stay unset.
    void SetOrganizer(QObject *organizer);
    // Parameter: a RecentFileItem of the list; opens its path in the reader.
    [[nodiscard]] quorin::ui::RelayCommand *OpenRecentCommand() const { return m_openRecentCommand; }
    // Parameter: a RecentFileItem of the list; flips its favourite flag in the store.
    [[nodiscard]] quorin::ui::RelayCommand *ToggleFavoriteCommand() const { return m_toggleFavoriteCommand; }
    [[nodiscard]] quorin::ui::RelayCommand *ContinueReadingCommand() const { return m_continueReadingCommand; }
    [[nodiscard]] quorin::ui::RelayCommand *ShowCommandsCommand() const { return m_showCommandsCommand; }
    // The offer to become the default PDF viewer, shared with the settings page and the reader; it only
    // asks, and its own commands do what the user chose.
    [[nodiscard]] quorin::ui::pages::DefaultAppViewModel *DefaultApp() const;

    // Rebuilds the list from the store: existing files only, every favourite, then at most
    // MaxOtherRecentFiles others, in store order.
    void RefreshRecentFiles();

    void OnActivated() override;
    [[nodiscard]] QCoro::Task<bool> HandleFilesDroppedAsync(QStringList paths) override;

Q_SIGNALS:
    void HeadingChanged();
    void VersionTextChanged();
    void RecentFilesRefreshed();
    void OpenDocumentsChanged();

protected:
    void OnLanguageChanged() override;

private:
    [[nodiscard]] QAbstractListModel *RecentFilesList() const { return m_recentFiles; }
    // The entries the list shows, in order.
    [[nodiscard]] std::vector<quorin::storage::RecentItem> ListedEntries() const;
    void OpenRecent(const QVariant &parameter);
    void ToggleFavorite(const QVariant &parameter);
    [[nodiscard]] QCoro::Task<> OrganizeAsync();

    quorin::ui::hosting::QuorinContext &m_context;
    WelcomeReader m_reader;
    RecentFilesModel *m_recentFiles;
    QPointer<QObject> m_organizer;
    quorin::ui::AsyncRelayCommand *m_openCommand;
    quorin::ui::AsyncRelayCommand *m_createCommand;
    quorin::ui::AsyncRelayCommand *m_organizeCommand;
    quorin::ui::RelayCommand *m_openRecentCommand;
    quorin::ui::RelayCommand *m_toggleFavoriteCommand;
    quorin::ui::RelayCommand *m_continueReadingCommand;
    quorin::ui::RelayCommand *m_showCommandsCommand;
};

} // namespace lumivelle
