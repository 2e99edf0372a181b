#include "platform/core/AppPaths.h"
#include "platform/core/Errors.h"

#include <QCoreApplication>
#include <QTextStream>

#include <csignal>

int main(int argc, char **argv)
{
    // A write to a dead child process must fail with an error, not end this process.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1 && arguments.last() == QLatin1String("--pdf-worker")) {
        err << "Vellix: the document worker is not built yet.\n";
        return 2;
    }
    try {
        const quorin::core::AppPaths paths(QStringLiteral("lumi-velle"), quorin::core::AppPaths::OverrideFromEnvironment());
        paths.EnsureCreated();
        err << "Vellix: the desktop window is not built yet. Data folder: " << paths.Root() << "\n";
        return 0;
    } catch (const std::exception &error) {
        err << "Vellix could not start: " << quorin::core::ExceptionMessage(error) << "\n";
        return 1;
    }
}
