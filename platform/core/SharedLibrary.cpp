/*
 * Loads libraries with dlopen and finds their functions with dlsym, turning failures into
 * exceptions that name the library. OpenLocal and OpenBesideProgram each hand Open a single
 * candidate, and Address searches the handle that Open stored.
 */
#include "platform/core/SharedLibrary.h"

#include "platform/core/Errors.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace quorin::core {

SharedLibrary::SharedLibrary(QString kind, QString name, void *handle)
    : m_kind(std::move(kind))
    , m_name(std::move(name))
    , m_handle(handle)
{ }

SharedLibrary SharedLibrary::Open(const QString &kind, const QString &name, const QStringList &candidates, int flags)
{
    QStringList failures;
    for (const QString &candidate : candidates) {
        const bool isPath = candidate.contains(QLatin1Char('/'));
        // A skipped path leaves no entry in failures, so if all candidates are missing paths the
        // message ends after "could not be loaded."
        if (isPath && !QFileInfo::exists(candidate)) {
            continue;
        }
        if (void *handle = ::dlopen(QFile::encodeName(candidate).constData(), flags)) {
            return SharedLibrary(kind, name, handle);
        }
        // dlerror describes the latest failure and clears it, so it is read before the next
        // dlopen.
        failures.append(QString::fromLocal8Bit(::dlerror()));
    }
    throw FileNotFoundException(
        QStringLiteral("%1 %2 could not be loaded. %3").arg(kind, name, failures.join(QStringLiteral(" "))).trimmed(),
        name);
}

SharedLibrary SharedLibrary::OpenLocal(const QString &kind, const QString &name)
{
    // RTLD_NOW binds the library's undefined symbols during the load, so a missing one fails here
    // and not at some later call.
    return Open(kind, name, {name}, RTLD_NOW | RTLD_LOCAL);
}

SharedLibrary SharedLibrary::OpenBesideProgram(const QString &kind, const QString &fileName)
{
    return Open(
        kind, fileName, {QCoreApplication::applicationDirPath() + QLatin1Char('/') + fileName}, RTLD_NOW | RTLD_LOCAL);
}

void *SharedLibrary::Address(const char *symbol) const
{
    void *const address = ::dlsym(m_handle, symbol);
    if (address == nullptr) {
        throw NotSupportedException(
            QStringLiteral("%1 %2 lacks the function %3.").arg(m_kind, m_name, QString::fromLatin1(symbol)));
    }
    return address;
}

} // namespace quorin::core
