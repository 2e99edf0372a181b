#include "engine/native/Pdfium.h"

#include "engine/native/PdfiumFunctions.h"
#include "engine/native/Pdfium_p.h"
#include "platform/core/SharedLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <dlfcn.h>

namespace quorin::pdfengine::native {

namespace {

constexpr auto libraryName = "libpdfium.so";

QString ProgramFolder()
{
    if (QCoreApplication::instance() != nullptr) {
        return QCoreApplication::applicationDirPath();
    }
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

// Beside the program first (the build and the installation put it there), then the developer's
// .deps folder of the source tree, then the system's own search.
QStringList Candidates()
{
    QStringList candidates{QDir(ProgramFolder()).filePath(QString::fromLatin1(libraryName))};
#ifdef VELLIX_PDFIUM_FALLBACK_DIR
    candidates.append(QDir(QStringLiteral(VELLIX_PDFIUM_FALLBACK_DIR)).filePath(QString::fromLatin1(libraryName)));
#endif
    candidates.append(QString::fromLatin1(libraryName));
    return candidates;
}

} // namespace

PdfiumFunctions LoadPdfium(const QStringList &candidates)
{
    // PDFium carries its own FreeType (and operator new) under the same public names. Deep binding keeps its
    // calls on its own copies; otherwise a process that already holds the system's FreeType (Qt Gui,
    // fontconfig) would draw PDFium's glyphs with that other FreeType build, and pages would differ between
    // the worker program and the desktop program.
    const core::SharedLibrary library = core::SharedLibrary::Open(QStringLiteral("The PDF library"),
        QString::fromLatin1(libraryName), candidates, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    PdfiumFunctions functions;
#define QUORIN_PDFIUM_RESOLVE(name, result, parameters) library.Resolve(#name, functions.name);
    QUORIN_PDFIUM_FUNCTIONS(QUORIN_PDFIUM_RESOLVE)
#undef QUORIN_PDFIUM_RESOLVE
    return functions;
}

namespace {

bool s_initialized = false; // guarded by Sync()

} // namespace

std::recursive_mutex &Pdfium::Sync()
{
    static std::recursive_mutex sync;
    return sync;
}

const PdfiumFunctions &Pdfium::Functions()
{
    // A failed load throws out of the initialiser, so the next call tries again.
    static const PdfiumFunctions functions = LoadPdfium(Candidates());
    return functions;
}

void Pdfium::EnsureInitialized()
{
    const std::scoped_lock lock(Sync());
    if (!s_initialized) {
        Functions().FPDF_InitLibrary();
        s_initialized = true;
    }
}

} // namespace quorin::pdfengine::native
