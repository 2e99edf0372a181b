/*
 * Wraps a QTemporaryDir, so the folder lives exactly as long as the object that owns it.
 */
#include "engine/security/PdfWorkFolder.h"

#include "platform/core/Errors.h"

#include <QDir>
#include <QTemporaryDir>

namespace quorin::pdfengine {

PdfWorkFolder::PdfWorkFolder(const QString &prefix)
    // QTemporaryDir creates the folder with mkdtemp: atomically, mode 0700, never an existing one.
    : m_folder(std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(prefix + QStringLiteral("-XXXXXX"))))
{
    if (!m_folder->isValid()) {
        throw core::IOException(QStringLiteral("Could not create a working folder: %1").arg(m_folder->errorString()));
    }
}

// Defined here because the header only forward-declares QTemporaryDir, and unique_ptr needs the
// complete type to delete it.
PdfWorkFolder::~PdfWorkFolder() = default;

QString PdfWorkFolder::Path() const
{
    return m_folder->path();
}

QString PdfWorkFolder::FilePath(const QString &name) const
{
    // Only builds the path; the file itself is not created.
    return m_folder->filePath(name);
}

} // namespace quorin::pdfengine
