/*
 * Presents one page as a tile and sends its commands to the hub. Texts are fetched from the page
 * or hub on demand, so the tile stores only the favourite flag and has no cached text to go stale.
 */
#include "ui/Tools/ToolTile.h"

#include "platform/localization/Localizer.h"
#include "ui/RelayCommand.h"
#include "ui/Tools/ToolHubViewModel.h"
#include "ui/Tools/ToolPageViewModel.h"

namespace quorin::ui::tools {

ToolTile::ToolTile(ToolHubViewModel *hub, shell::PageViewModel *page, bool isFavorite)
    : QObject(hub)
    , m_hub(hub)
    , m_page(page)
    , m_isFavorite(isFavorite)
    , m_openCommand(new RelayCommand([this] { m_hub->Open(this); }, this))
    , m_toggleFavoriteCommand(new RelayCommand([this] { m_hub->ToggleFavorite(this); }, this))
{ }

QString ToolTile::Title() const
{
    return m_page->Title();
}

QString ToolTile::Description() const
{
    return m_page->Description();
}

QString ToolTile::Icon() const
{
    return m_page->IconResourceKey();
}

QString ToolTile::Category() const
{
    return m_hub->CategoryOf(*m_page);
}

bool ToolTile::IsSensitive() const
{
    // The cast gives null for a page that is not a tool page, and such a page counts as not
    // sensitive.
    const auto *tool = qobject_cast<const ToolPageViewModel *>(m_page);
    return tool != nullptr && tool->IsSensitive();
}

void ToolTile::SetIsFavorite(bool value)
{
    if (m_isFavorite == value) {
        return;
    }
    // The flag changes before the signals, so handlers read the new state. The label has its own
    // signal because its wording depends on the flag.
    m_isFavorite = value;
    Q_EMIT FavoriteLabelChanged();
    Q_EMIT IsFavoriteChanged();
}

QString ToolTile::FavoriteLabel() const
{
    // The label names what a click would do, so a tile that is already a favourite gets the
    // "unfavorite" text.
    return localization::Localizer::Current().Format(
        m_isFavorite ? QStringLiteral("hub.unfavorite") : QStringLiteral("hub.favorite"), {Title()});
}

void ToolTile::Refresh()
{
    // Refreshed covers the title, description, icon, category and sensitivity; the favourite
    // properties have their own signals.
    Q_EMIT Refreshed();
    Q_EMIT FavoriteLabelChanged();
    Q_EMIT IsFavoriteChanged();
}

} // namespace quorin::ui::tools
