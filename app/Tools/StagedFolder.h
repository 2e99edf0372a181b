#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace lumivelle::tools {

// A private folder (mode 0700) inside a target folder where files are written in full before they are
// moved into the target with a rename, so that the target never shows a partly written file. Being on
// the same file system as the target makes each move atomic. Removed, with anything left in it, when
// this object ends. Move-only.
class StagedFolder
{
public:
    // IOException when the folder cannot be made (the target is missing or not writable).
    explicit StagedFolder(const QString &target);
    ~StagedFolder();
    StagedFolder(const StagedFolder &) = delete;
    StagedFolder &operator=(const StagedFolder &) = delete;

    [[nodiscard]] const QString &Path() const { return m_path; }

    // Moves the staged files (paths inside Path) into the target under their own names, replacing files
    // there, in order; answers the target paths. A name that isTaken refuses stops the moves before any
    // is made: UnauthorizedAccessException with refusal as its message. A failed rename is IOException;
    // the files moved before it stay.
    [[nodiscard]] QStringList MoveIntoTarget(const QStringList &staged,
        const std::function<bool(const QString &path)> &isTaken, const QString &refusal) const;

private:
    QString m_target;
    QString m_path;
};

} // namespace lumivelle::tools
