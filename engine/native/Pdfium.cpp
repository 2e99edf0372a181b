#include "engine/native/Pdfium.h"

#include "engine/native/PdfiumFunctions.h"
#include "engine/native/Pdfium_p.h"
#include "platform/core/Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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

void *OpenLibrary(const QStringList &candidates)
{
    QStringList failures;
    for (const QString &candidate : candidates) {
        const bool isPath = candidate.contains(QLatin1Char('/'));
        if (isPath && !QFileInfo::exists(candidate)) {
            continue;
        }
        // PDFium carries its own FreeType (and operator new) under the same public names. Deep binding keeps
        // its calls on its own copies; otherwise a process that already holds the system's FreeType (Qt Gui,
        // fontconfig) would draw PDFium's glyphs with that other FreeType build, and pages would differ
        // between the worker program and the desktop program.
        if (void *handle = dlopen(QFile::encodeName(candidate).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND)) {
            return handle;
        }
        failures.append(QString::fromLocal8Bit(dlerror()));
    }
    throw core::FileNotFoundException(
        QStringLiteral("The PDF library %1 could not be loaded. %2")
            .arg(QString::fromLatin1(libraryName), failures.join(QStringLiteral(" "))).trimmed(),
        QString::fromLatin1(libraryName));
}

template<typename Function>
void Resolve(void *library, const char *name, Function &target)
{
    void *const address = dlsym(library, name);
    if (address == nullptr) {
        throw core::NotSupportedException(QStringLiteral("The PDF library %1 lacks the function %2.")
                                              .arg(QString::fromLatin1(libraryName), QString::fromLatin1(name)));
    }
    target = reinterpret_cast<Function>(address);
}

} // namespace

PdfiumFunctions LoadPdfium(const QStringList &candidates)
{
    // The handle is never closed: PDFium lives until the process ends.
    void *const library = OpenLibrary(candidates);
    PdfiumFunctions functions;
#define QUORIN_PDFIUM_RESOLVE(name, result, parameters) Resolve(library, #name, functions.name);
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
