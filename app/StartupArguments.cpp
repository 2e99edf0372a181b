/*
 * Picks the file names out of the command line and keeps the start-up list in one function-local
 * static. Files returns a reference to that list, so a later SetFiles changes what holders of the
 * reference see.
 */
#include "app/StartupArguments.h"

#include "engine/conversion/OfficeReader.h"
#include "platform/core/filesystem/PathGuard.h"

#include <QFileInfo>

namespace lumivelle {

namespace {

bool IsDocumentName(const QString &path)
{
    return path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)
        || quorin::pdfengine::conversion::OfficeReader::IsSupported(path);
}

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

QStringList StartupArguments::NamedFiles(const QStringList &arguments)
{
    QStringList files;
    for (const QString &argument : arguments) {
        if (argument.isEmpty()) {
            continue;
        }
        const QString path = quorin::core::filesystem::PathGuard::FullPathAsTyped(argument);
        const QFileInfo file(path);
        // A missing "report.PDF" is kept, a missing "--verbose" is not. A folder named "old.pdf"
        // exists without being a file, so it fails both tests.
        if (file.isFile() || (!file.exists() && IsDocumentName(path))) {
            files.append(path);
        }
    }
    return files;
}

} // namespace lumivelle
