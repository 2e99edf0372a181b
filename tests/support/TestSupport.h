#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

class QImage;

namespace vellix::testing {

struct ProgramResult {
    int ExitCode = -1;
    QString Output; // standard output and standard error, merged
};

// Runs a checker program (qpdf, pdftotext, openssl, …) with an argument vector and waits for it.
// A program that cannot be started is a test failure, not a skip: scripts/setup installs them all.
[[nodiscard]] ProgramResult RunProgram(const QString &program, const QStringList &arguments, int timeoutMs = 120000);

// The path of a committed fixture, relative to tests/fixtures.
[[nodiscard]] QString FixturePath(const QString &relative);

// The folder of the test program, where the build places the executables and libpdfium.so.
[[nodiscard]] QString BinaryFolder();

// Whether the running process (0: this one) has a file whose path contains library mapped into memory.
[[nodiscard]] bool MapsLibrary(qint64 process, const QString &library);
// How many mappings of the running process (0: this one) are of files whose path contains name; -1 when
// its mappings cannot be read.
[[nodiscard]] int MappingCount(qint64 process, const QString &name);

// The image encoded as a PNG file's bytes; an image that cannot be encoded fails the test.
[[nodiscard]] QByteArray PngBytes(const QImage &image);

// Runs a task to completion inside a local event loop and returns its result, rethrowing its
// exception. QCoro::waitFor never returns when the task throws, hence this wrapper.
template<typename T>
T AwaitInTest(QCoro::Task<T> task)
{
    std::exception_ptr failure;
    std::optional<std::conditional_t<std::is_void_v<T>, int, T>> result;
    bool done = false;
    QEventLoop loop;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result.emplace(0);
            } else {
                result.emplace(co_await std::move(task));
            }
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done) {
        loop.exec();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*result);
    }
}

} // namespace vellix::testing
