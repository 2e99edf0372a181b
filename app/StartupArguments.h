#pragma once

#include <QStringList>

namespace lumivelle {

// The files named on the command line when the process started, in command-line order, each made absolute
// against the folder the program was started in. Written once by the entry point before the UI starts, read on
// the UI thread afterwards.
class StartupArguments
{
public:
    StartupArguments() = delete;

    [[nodiscard]] static const QStringList &Files();
    static void SetFiles(QStringList files);

    // The arguments that name a file to open, made absolute against the current folder with the folder names
    // spelled as typed (links are not resolved): every existing file, and a missing one whose name is that of a
    // document the program opens, so that it is reported like any file that cannot be opened. Folders, switches
    // and other arguments are dropped without a message. Absolute paths matter beyond this process: they are
    // remembered (recent files, the workspace) and handed to a running instance, whose current folder differs.
    [[nodiscard]] static QStringList NamedFiles(const QStringList &arguments);
};

} // namespace lumivelle
