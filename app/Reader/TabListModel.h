#pragma once

#include "ui/shell/ObjectRefListModel.h"

#include <QtQml/qqmlregistration.h>

namespace lumivelle::reader {

class PdfTabViewModel;

// The open tabs of a reader in tab-strip order, for the tab strip: each row's tab under the role "tab".
// The reader owns the tabs; a tab that is destroyed while listed drops out.
class TabListModel : public quorin::ui::shell::RefList<PdfTabViewModel>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the reader")

public:
    using RefList::RefList;

    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
};

} // namespace lumivelle::reader
