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

} // namespace lumivelle
