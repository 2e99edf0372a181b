/*
 * Builds the text that each error carries and turns failed system calls into typed exceptions.
 * Constructors pass a finished sentence up to Exception, which keeps it both as a QString and as
 * UTF-8 bytes for what(). ThrowForWriteErrno picks out lack of space first and leaves every other
 * errno value to ThrowForErrno.
 */
#include "platform/core/Errors.h"

#include <QFileInfo>

#include <cxxabi.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <typeinfo>

namespace quorin::core {

// Members are initialised in declaration order, so m_message must stay declared before m_utf8,
// which converts it.
Exception::Exception(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{ }

// The base reads paramName before the member moves it away. "Value cannot be null." with "ex"
// becomes "Value cannot be null. (Parameter 'ex')".
ArgumentException::ArgumentException(const QString &message, QString paramName)
    : Exception(paramName.isEmpty() ? message : QStringLiteral("%1 (Parameter '%2')").arg(message, paramName))
    , m_paramName(std::move(paramName))
{ }

ArgumentNullException::ArgumentNullException(const QString &paramName)
    : ArgumentException(QStringLiteral("Value cannot be null."), paramName)
{ }

ArgumentOutOfRangeException::ArgumentOutOfRangeException(const QString &paramName, const QString &message)
    : ArgumentException(
        message.isEmpty() ? QStringLiteral("Specified argument was out of the range of valid values.") : message,
        paramName)
{ }

FileNotFoundException::FileNotFoundException(const QString &message, QString fileName)
    : IOException(message)
    , m_fileName(std::move(fileName))
{ }

ObjectDisposedException::ObjectDisposedException(const QString &objectName)
    : InvalidOperationException(QStringLiteral("Cannot access a disposed object. Object name: '%1'.").arg(objectName))
{ }

OperationCanceledException::OperationCanceledException()
    : Exception(QStringLiteral("The operation was canceled."))
{ }

QString ExceptionTypeName(const std::exception &error)
{
    const char *mangled = typeid(error).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter.
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
    const qsizetype colon = name.lastIndexOf(QLatin1String("::"));
    return colon < 0 ? name : name.mid(colon + 2);
}

QString ExceptionMessage(const std::exception &error)
{
    if (const auto *ours = dynamic_cast<const Exception *>(&error)) {
        return ours->Message();
    }
    return QString::fromUtf8(error.what());
}

void ThrowForErrno(int error, const QString &what)
{
    // what comes without a final period, since one is added here. Both places are filled in one
    // pass, so a "%2" inside what stays as it is.
    const QString message = QStringLiteral("%1 %2.").arg(what, QString::fromLocal8Bit(std::strerror(error)));
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        // This type does not derive from IOException, so a handler for IOException alone does not
        // catch it.
        throw UnauthorizedAccessException(message);
    case ENOENT:
        throw FileNotFoundException(message);
    default:
        throw IOException(message);
    }
}

bool IsOutOfSpace(int error) noexcept
{
    return error == ENOSPC || error == EDQUOT;
}

IOException NotEnoughSpace(const QString &path)
{
    return IOException(QStringLiteral("There is not enough free space on %1.").arg(QFileInfo(path).absolutePath()));
}

void ThrowForWriteErrno(int error, const QString &path, const QString &what)
{
    // This test must come first: ThrowForErrno would report a full disk as a plain IOException.
    if (IsOutOfSpace(error)) {
        throw NotEnoughSpace(path);
    }
    ThrowForErrno(error, what);
}

} // namespace quorin::core
