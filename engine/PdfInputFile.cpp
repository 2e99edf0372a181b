/*
 * Checks a path's file type through stat, without opening it.
 */
#include "engine/PdfInputFile.h"

#include <QFile>

#include <sys/stat.h>

namespace quorin::pdfengine::PdfInputFile {

PdfException NotRegular()
{
    return PdfException(PdfError::FileNotFound, QStringLiteral("The file could not be read."));
}

void RequireRegular(const QString &path)
{
    struct stat status {};
    // stat follows symbolic links, so the target's type decides; a failing stat passes.
    if (::stat(QFile::encodeName(path).constData(), &status) == 0 && !S_ISREG(status.st_mode)
        && !S_ISDIR(status.st_mode)) {
        throw NotRegular();
    }
}

} // namespace quorin::pdfengine::PdfInputFile
