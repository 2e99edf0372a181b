#pragma once

#include <QObject>
#include <QString>

namespace quorin::ui {
class RelayCommand;
}
namespace quorin::ui::shell {
class PageViewModel;
}

namespace quorin::ui::tools {

class ToolHubViewModel;

// A hub's tile for one page: it opens the page and carries the page's favourite star. Its texts are the
// page's, read at every access. UI thread only.
class ToolTile : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ Title NOTIFY Refreshed)
    Q_PROPERTY(QString description READ Description NOTIFY Refreshed)
    Q_PROPERTY(QString icon READ Icon NOTIFY Refreshed)
    Q_PROPERTY(QString category READ Category NOTIFY Refreshed)
    Q_PROPERTY(bool isSensitive READ IsSensitive NOTIFY Refreshed)
    Q_PROPERTY(bool isFavorite READ IsFavorite WRITE SetIsFavorite NOTIFY IsFavoriteChanged)
    Q_PROPERTY(QString favoriteLabel READ FavoriteLabel NOTIFY FavoriteLabelChanged)
    Q_PROPERTY(quorin::ui::RelayCommand *openCommand READ OpenCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *toggleFavoriteCommand READ ToggleFavoriteCommand CONSTANT)
    Q_MOC_INCLUDE("ui/RelayCommand.h")

public:
    // A child of hub.
    ToolTile(ToolHubViewModel *hub, shell::PageViewModel *page, bool isFavorite);

    [[nodiscard]] shell::PageViewModel *Page() const { return m_page; }
    [[nodiscard]] QString Title() const;
    [[nodiscard]] QString Description() const;
    // The page's icon resource key.
    [[nodiscard]] QString Icon() const;
    [[nodiscard]] QString Category() const;
    // The page is a sensitive tool page.
    [[nodiscard]] bool IsSensitive() const;
    [[nodiscard]] bool IsFavorite() const { return m_isFavorite; }
    // Stores the flag only; the hub's ToggleFavorite is what also remembers it.
    void SetIsFavorite(bool value);
    // The star's accessible text: "Add … to favorites" or "Remove … from favorites".
    [[nodiscard]] QString FavoriteLabel() const;
    [[nodiscard]] RelayCommand *OpenCommand() const { return m_openCommand; }
    [[nodiscard]] RelayCommand *ToggleFavoriteCommand() const { return m_toggleFavoriteCommand; }

    // Announces every property again, after a language change.
    void Refresh();
    [[nodiscard]] QString ToString() const { return Title() + QStringLiteral(". ") + Description(); }

Q_SIGNALS:
    void Refreshed();
    void IsFavoriteChanged();
    void FavoriteLabelChanged();

private:
    ToolHubViewModel *m_hub;
    shell::PageViewModel *m_page;
    bool m_isFavorite;
    RelayCommand *m_openCommand;
    RelayCommand *m_toggleFavoriteCommand;
};

} // namespace quorin::ui::tools
