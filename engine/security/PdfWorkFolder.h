#pragma once

#include <QString>

#include <memory>

class QTemporaryDir;

namespace quorin::pdfengine {

// A private working folder for one run of a job that needs files (qpdf's input and output, the
// pictures of a merge): a new folder under the system temporary folder, created in one step with
// mode 0700 and a random name that starts with the given prefix ("quorin-qpdf-Xa81Qz"). No fixed,
// shared name is ever used, so another user can neither read the files nor plant a link in their
// place. The folder and everything in it are removed when the object goes.
class PdfWorkFolder
{
public:
    inline static const QString QpdfPrefix = QStringLiteral("quorin-qpdf");
    inline static const QString DedupePrefix = QStringLiteral("quorin-pdf-dedupe");

    // Throws IOException when the folder cannot be created.
    explicit PdfWorkFolder(const QString &prefix);
    ~PdfWorkFolder();
    PdfWorkFolder(const PdfWorkFolder &) = delete;
    PdfWorkFolder &operator=(const PdfWorkFolder &) = delete;

    [[nodiscard]] QString Path() const;
    // The path of a file in the folder.
    [[nodiscard]] QString FilePath(const QString &name) const;

private:
    std::unique_ptr<QTemporaryDir> m_folder;
};

} // namespace quorin::pdfengine
