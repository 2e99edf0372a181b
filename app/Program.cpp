#include "app/Program.h"

#include "app/App.h"
#include "app/DesktopRegistration.h"
#include "app/PdfModule.h"
#include "app/StartupArguments.h"
#include "platform/core/AppPaths.h"
#include "platform/core/HomeFolder.h"
#include "platform/core/diagnostics/StartupTimeline.h"
#include "platform/core/integration/SingleInstance.h"
#include "platform/core/logging/Logging.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/hosting/QuorinRendering.h"
#include "ui/hosting/StartupFailure.h"

#include <QGuiApplication>

namespace lumivelle::Program {

namespace {

using quorin::ui::hosting::QuorinRendering;
using quorin::ui::hosting::StartupFailure::CanReachUser;
using quorin::ui::hosting::StartupFailure::Describe;
using quorin::ui::hosting::StartupFailure::Show;

QStringList Arguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    return arguments;
}

enum class Before { Continue, HandedOff };

// Everything that must happen before Qt starts: no folder is created and the settings are only peeked at.
Before PrepareDesktop(int argc, char **argv)
{
    const QString productId = QString::fromLatin1(PdfModule::ProductId);
    StartupArguments::SetFiles(StartupArguments::NamedFiles(Arguments(argc, argv)));
    const quorin::core::AppPaths paths(productId, quorin::core::AppPaths::OverrideFromEnvironment());
    if (!quorin::core::platform::SingleInstance::Start(productId, paths.Root(), StartupArguments::Files())) {
        return Before::HandedOff;
    }
    // The stored choice holds where there is a device to accelerate with; the settings page still shows it.
    if (!QuorinRendering::Decide(productId) || !QuorinRendering::HasGraphicsDevice()) {
        QuorinRendering::UseSoftwareRendering();
    }
    return Before::Continue;
}

} // namespace

int RunDesktop(int argc, char **argv)
{
    quorin::core::diagnostics::StartupTimeline::Mark(QStringLiteral("main"));
    // Before anything derives a folder from it, and while this is the only thread.
    const std::optional<QString> homeFromPasswordDatabase = quorin::core::HomeFolder::EnsureSet();
    try {
        if (PrepareDesktop(argc, argv) == Before::HandedOff) {
            return 0;
        }
    } catch (...) {
        const QString message = Describe(std::current_exception());
        const QGuiApplication app(argc, argv); // only to show the message
        Show(message, CanReachUser());
        return 1;
    }
    QGuiApplication app(argc, argv);
    App application;
    QObject::connect(&application, &App::Started, &application, [&application, homeFromPasswordDatabase] {
        if (homeFromPasswordDatabase) {
            // The log writes the home folder as "~" in any case; where it came from is what matters here.
            application.Context()
                ->CreateLogger(QStringLiteral("Startup"))
                ->Warning(u"HOME is not set; the home folder was taken from the password database");
        }
        DesktopRegistration::RegisterInBackground(application.Context()->CreateLogger(QStringLiteral("Desktop")));
    });
    return application.Run();
}

} // namespace lumivelle::Program
