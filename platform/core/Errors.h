#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace quorin::core {

// The root of every error our own code throws. The message is the finished English sentence a user
// reads; technical detail belongs in the log, not here.
class Exception : public std::exception
{
public:
    explicit Exception(QString message);

    [[nodiscard]] const QString &Message() const noexcept { return m_message; }
    [[nodiscard]] const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8; // what() must hand out a pointer that lives as long as the exception
};

// A caller passed a bad argument; ParamName() names it.
class ArgumentException : public Exception
{
public:
    ArgumentException(const QString &message, QString paramName);
    [[nodiscard]] const QString &ParamName() const noexcept { return m_paramName; }

private:
    QString m_paramName;
};

class ArgumentNullException : public ArgumentException
{
public:
    explicit ArgumentNullException(const QString &paramName);
};

class ArgumentOutOfRangeException : public ArgumentException
{
public:
    explicit ArgumentOutOfRangeException(const QString &paramName, const QString &message = {});
};

class InvalidOperationException : public Exception
{
public:
    using Exception::Exception;
};

class IOException : public Exception
{
public:
    using Exception::Exception;
};

class FileNotFoundException : public IOException
{
public:
    explicit FileNotFoundException(const QString &message, QString fileName = {});
    [[nodiscard]] const QString &FileName() const noexcept { return m_fileName; }

private:
    QString m_fileName;
};

class UnauthorizedAccessException : public Exception
{
public:
    using Exception::Exception;
};

class FormatException : public Exception
{
public:
    using Exception::Exception;
};

class InvalidDataException : public Exception
{
public:
    using Exception::Exception;
};

class ObjectDisposedException : public InvalidOperationException
{
public:
    explicit ObjectDisposedException(const QString &objectName);
};

class OperationCanceledException : public Exception
{
public:
    OperationCanceledException();
    using Exception::Exception;
};

class NotSupportedException : public Exception
{
public:
    using Exception::Exception;
};

class TimeoutException : public Exception
{
public:
    using Exception::Exception;
};

// The short class name of an exception ("UnauthorizedAccessException"), without its namespace.
[[nodiscard]] QString ExceptionTypeName(const std::exception &error);

// The message of any exception: ours carry a QString, others are read as UTF-8.
[[nodiscard]] QString ExceptionMessage(const std::exception &error);

// Throws an IOException (or its kind) for the errno value of a failed system call. The sentence names
// what was being done ("Could not create the folder /x.") and the system's reason.
[[noreturn]] void ThrowForErrno(int error, const QString &what);

// True for the errno values of a write that found no room: a full disk or a used-up quota.
[[nodiscard]] bool IsOutOfSpace(int error) noexcept;

// The error of a write that found no room for path, naming the folder it was written to:
// "There is not enough free space on /home/ann/Documents."
[[nodiscard]] IOException NotEnoughSpace(const QString &path);

// Throws for the errno value of a failed write of path: NotEnoughSpace when the disk or the quota is
// full, otherwise as ThrowForErrno with what.
[[noreturn]] void ThrowForWriteErrno(int error, const QString &path, const QString &what);

} // namespace quorin::core
