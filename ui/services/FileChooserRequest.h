#pragma once

#include "ui/services/FileFilter.h"

#include <QString>

#include <vector>

namespace quorin::ui::services {

// What a file chooser is asked for, whichever chooser shows it (the desktop portal's or our own).
struct FileChooserRequest {
    enum class Kind { OpenFiles, OpenFolder, SaveFile };

    Kind Mode = Kind::OpenFiles;
    QString Title;
    bool AllowMultiple = false;
    // The offered file types in order; none offers all files.
    std::vector<FileFilter> Filters;
    // The proposed file name of a save chooser, without a folder.
    QString SuggestedName;
    // The absolute folder the chooser starts in; empty leaves it to the chooser.
    QString StartFolder;
    // The caption of the accepting button ("Open", "Save", "Select folder").
    QString AcceptLabel;
};

} // namespace quorin::ui::services
