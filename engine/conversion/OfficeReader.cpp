/*
 * Picks the reader for an Office file by the extension in its name and returns the Markdown that
 * reader makes. Both methods compare the same upper-cased extension, one to accept a file and one
 * to choose its reader, so a new format has to be added to both.
 */
#include "engine/conversion/OfficeReader.h"

#include "engine/PdfException.h"
#include "engine/conversion/OfficeMarkdown_p.h"
#include "engine/conversion/OfficePackage_p.h"

#include <QFileInfo>

namespace quorin::pdfengine::conversion {

namespace {

QString UpperExtension(const QString &path)
{
    // Only the file name is searched, so a dot in a folder name is no extension, and the last dot
    // counts: "a.b.docx" gives ".DOCX", while "notes" gives an empty string that matches no
    // format.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot).toUpper();
}

} // namespace

bool OfficeReader::IsSupported(const QString &path)
{
    const QString extension = UpperExtension(path);
    return extension == QLatin1String(".DOCX") || extension == QLatin1String(".XLSX")
        || extension == QLatin1String(".PPTX");
}

QString OfficeReader::ToMarkdown(const QString &path)
{
    // The archive is opened first, so a non-zip file is named as such whatever its extension says.
    const OfficePackage package(path);
    const QString extension = UpperExtension(path);
    if (extension == QLatin1String(".DOCX")) {
        return OfficeReaders::Word(package);
    }
    if (extension == QLatin1String(".XLSX")) {
        return OfficeReaders::Excel(package);
    }
    if (extension == QLatin1String(".PPTX")) {
        return OfficeReaders::PowerPoint(package);
    }
    throw PdfException(PdfError::InvalidFormat, QStringLiteral("Choose a .docx, .xlsx or .pptx file."));
}

} // namespace quorin::pdfengine::conversion
