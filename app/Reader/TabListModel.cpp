/*
 * Gives ItemRole the name by which QML delegates read it.
 */
#include "app/Reader/TabListModel.h"

namespace lumivelle::reader {

QHash<int, QByteArray> TabListModel::roleNames() const
{
    return {{ItemRole, QByteArrayLiteral("tab")}};
}

} // namespace lumivelle::reader
