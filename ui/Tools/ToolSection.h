#pragma once

#include "ui/shell/ObjectRefListModel.h"

#include <QObject>
#include <QString>

namespace quorin::ui::tools {

class ToolTile;

// A titled group of tiles of one rebuild of a hub. The tiles belong to the hub: the same tile may sit in
// two sections (favourites and its category). Immutable once made.
class ToolSection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ Title CONSTANT)
    Q_PROPERTY(quorin::ui::shell::ObjectRefListModel *tiles READ TilesModel CONSTANT)

public:
    ToolSection(QString title, const QList<ToolTile *> &tiles);

    [[nodiscard]] const QString &Title() const { return m_title; }
    [[nodiscard]] const shell::RefList<ToolTile> &Tiles() const { return *m_tiles; }
    [[nodiscard]] QString ToString() const { return m_title; }

private:
    [[nodiscard]] shell::ObjectRefListModel *TilesModel() const { return m_tiles; }

    QString m_title;
    shell::RefList<ToolTile> *m_tiles;
};

} // namespace quorin::ui::tools
