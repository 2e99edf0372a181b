#pragma once

#include <functional>

namespace lumivelle::editing {
class EditingController;
}
namespace lumivelle::marks {
class NotesController;
}
namespace lumivelle::signatures {
class SignaturesController;
}
namespace lumivelle::versions {
class VersionsController;
}
namespace lumivelle::reader {
class PdfTabViewModel;
}

namespace lumivelle::tabs {

// What the tabs feature takes from the other features of its reader and from the reader page itself. The
// features must outlive the tabs feature.
struct TabsServices {
    // Makes the tab of an opened document, saves a tab under a new name and swaps a restored document in.
    editing::EditingController &Editing;
    // Keeps a version of every file opened.
    versions::VersionsController &Versions;
    // The text typed into the open text editor, which closing its tab would lose.
    marks::NotesController &Notes;
    // The notice of a signed document offers their check.
    signatures::SignaturesController &Signatures;
    // Shows the reader in the main window once something opened there (nothing for a secondary reader).
    std::function<void()> ShowPage;
    // Opens the document properties panel.
    std::function<void()> ShowProperties;
    // Moves an open tab into a new secondary reader with a window of its own; false when it did not move.
    std::function<bool(reader::PdfTabViewModel *tab)> MoveToNewWindow;
};

} // namespace lumivelle::tabs
