/*
 * Picks a chooser's start folder by testing candidates in order of preference, and keeps the last
 * folder per kind of request. The document folder is one static value shared by all instances,
 * while the remembered folders belong to each instance.
 */
#include "ui/services/ChooserFolders.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace quorin::ui::services {

namespace {

QString &DocumentFolder()
{
    static QString folder;
    return folder;
}

bool IsFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

void ChooserFolders::SetDocumentFolder(const QString &folder)
{
    DocumentFolder() = folder;
}

QString ChooserFolders::StartFolder(const FileChooserRequest &request) const
{
    for (const QString &candidate : {DocumentFolder(), m_lastFolders.value(KindOf(request)),
             QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)}) {
        if (IsFolder(candidate)) {
            return candidate;
        }
    }
    return QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
}

void ChooserFolders::Remember(const FileChooserRequest &request, const QStringList &chosen)
{
    if (chosen.isEmpty()) {
        return;
    }
    const QFileInfo first(chosen.first());
    // A chosen folder is kept itself, while for a file /a/b.pdf its parent /a is kept.
    m_lastFolders.insert(KindOf(request),
        request.Mode == FileChooserRequest::Kind::OpenFolder ? first.absoluteFilePath() : first.absolutePath());
}

QString ChooserFolders::KindOf(const FileChooserRequest &request)
{
    // Only the first filter counts: *.png and *.jpg give the key part "*.png *.jpg", so requests
    // with the same mode and first patterns share a folder.
    const QString filter = request.Filters.empty() ? QString() : request.Filters.front().Patterns.join(QLatin1Char(' '));
    return QString::number(static_cast<int>(request.Mode)) + QLatin1Char(':') + filter;
}

} // namespace quorin::ui::services
