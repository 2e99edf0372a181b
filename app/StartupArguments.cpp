#include "app/StartupArguments.h"

#include <QFileInfo>

namespace lumivelle {

namespace {

QStringList &Stored()
{
    static QStringList files;
    return files;
}

} // namespace

const QStringList &StartupArguments::Files()
{
    return Stored();
}

void StartupArguments::SetFiles(QStringList files)
{
    Stored() = std::move(files);
}

QStringList StartupArguments::ExistingFiles(const QStringList &arguments)
{
    QStringList files;
    for (const QString &argument : arguments) {
        if (!argument.isEmpty() && QFileInfo(argument).isFile()) {
            files.append(argument);
        }
    }
    return files;
}

QStringList StartupArguments::ForHandOff(const QStringList &files)
{
    QStringList paths;
    paths.reserve(files.size());
    for (const QString &file : files) {
        paths.append(QFileInfo(file).absoluteFilePath());
    }
    return paths;
}

} // namespace lumivelle
