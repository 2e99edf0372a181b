#pragma once

#include <QString>

namespace quorin::ui {
class AsyncRelayCommand;
}

namespace lumivelle {

namespace reader {
class TabListModel;
}
namespace tabs {
class TabsController;
}

// What the welcome page uses of the reader, handed over by the product module. Every pointer is set and
// outlives the welcome page.
struct WelcomeReader {
    tabs::TabsController *Tabs; // the picker, opening files, the recent files and dropped files
    reader::TabListModel *Documents; // the documents open in the reader
    quorin::ui::AsyncRelayCommand *NewDocument; // the reader's new-document dialog
    QString PageId; // the reader's page, shown to continue reading
};

} // namespace lumivelle
