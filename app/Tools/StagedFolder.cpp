/*
 * Stages output files in a hidden folder inside their target and then renames them into place. The
 * constructor makes the folder, the caller writes its files under Path, MoveIntoTarget moves them
 * out, and the destructor deletes whatever is left.
 */
#include "app/Tools/StagedFolder.h"

#include "platform/core/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace lumivelle::tools {

StagedFolder::StagedFolder(const QString &target)
    : m_target(QDir(target).absolutePath())
{
    // Hidden, so that a file manager showing the target does not offer it meanwhile.
    QByteArray pattern = QFile::encodeName(QDir(m_target).filePath(QStringLiteral(".vellix-staging-XXXXXX")));
    // mkdtemp overwrites the six X's in the buffer itself, so pattern holds the real folder name
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw quorin::core::IOException(QStringLiteral("The folder %1 cannot be written.").arg(m_target));
    }
    m_path = QFile::decodeName(pattern);
}

StagedFolder::~StagedFolder()
{
    QDir(m_path).removeRecursively();
}

QStringList StagedFolder::MoveIntoTarget(
    const QStringList &staged, const std::function<bool(const QString &path)> &isTaken, const QString &refusal) const
{
    QStringList targets;
    // Every name is checked before the first rename: with a.png free and b.png taken, neither
    // moves.
    for (const QString &file : staged) {
        const QString target = QDir(m_target).filePath(QFileInfo(file).fileName());
        if (isTaken(target)) {
            throw quorin::core::UnauthorizedAccessException(refusal);
        }
        targets.append(target);
    }
    for (qsizetype i = 0; i < staged.size(); ++i) {
        // rename replaces an existing file in one step, unlike QFile::rename.
        if (std::rename(QFile::encodeName(staged.at(i)).constData(), QFile::encodeName(targets.at(i)).constData())
            != 0) {
            // Files not yet moved stay staged and are deleted with the folder.
            throw quorin::core::IOException(
                QStringLiteral("The file %1 could not be written.").arg(QFileInfo(targets.at(i)).fileName()));
        }
    }
    return targets;
}

} // namespace lumivelle::tools
