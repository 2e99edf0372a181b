/*
 * Fills a section's own list model with the given tiles, keeping their order; the model is a child
 * of the section and goes with it.
 */
#include "ui/Tools/ToolSection.h"

#include "ui/Tools/ToolTile.h"

namespace quorin::ui::tools {

ToolSection::ToolSection(QString title, const QList<ToolTile *> &tiles)
    : m_title(std::move(title))
    , m_tiles(new shell::RefList<ToolTile>(this))
{
    for (ToolTile *tile : tiles) {
        m_tiles->Append(tile);
    }
}

} // namespace quorin::ui::tools
