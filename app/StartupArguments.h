#pragma once

#include <QStringList>

namespace lumivelle {

// The command-line arguments that named existing files when the process started, in command-line order and
// exactly as typed. Written once by the entry point before the UI starts, read on the UI thread afterwards.
class StartupArguments
{
public:
    StartupArguments() = delete;

    [[nodiscard]] static const QStringList &Files();
    static void SetFiles(QStringList files);

    // The arguments that name an existing file (relative ones against the current folder); folders,
    // missing paths and switches are dropped without a message.
    [[nodiscard]] static QStringList ExistingFiles(const QStringList &arguments);
};

} // namespace lumivelle
