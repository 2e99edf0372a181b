// A run of the application that a test ends with SIGKILL, to leave unsaved changes behind as a crash does.
// Usage: app_unsaved_work_child <data root> <pdf> edit|save-as|quit
// It opens the PDF in the reader over a real worker process and changes it twice: the last page goes, then
// the first page turns a quarter clockwise. Then, by mode: "edit" says "ready" on its standard output and
// waits; "save-as" asks to save the document as a new file and, with the file dialog open, says "ready"
// and waits; "quit" ends normally, as closing the window after discarding the changes does.

#include "app/Editing/EditingController.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Tabs/TabsController.h"
#include "engine/worker/PdfWorkerStarters.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerTestFiles.h"

#include <QEventLoop>
#include <QGuiApplication>

#include <csignal>
#include <cstdio>

namespace {

using lumivelle::ReaderPageViewModel;
using lumivelle::reader::PdfTabViewModel;
using vellix::testing::AwaitInTest;

void SayReady()
{
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
}

// Both changes through the reader's own commands; false when either did not happen.
bool Change(ReaderPageViewModel &reader, const QString &pdf)
{
    PdfTabViewModel *tab = AwaitInTest(reader.TabsFeature()->OpenPathAsync(pdf, std::nullopt, true));
    if (tab == nullptr) {
        return false;
    }
    reader.Editing()->SetSelectedPages({tab->PageCount() - 1});
    if (!AwaitInTest(reader.Editing()->DeletePagesAsync())) {
        return false;
    }
    reader.Editing()->SetSelectedPages({0});
    return AwaitInTest(reader.Editing()->RotatePagesAsync(1));
}

} // namespace

int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4) {
        std::fputs("usage: app_unsaved_work_child <data root> <pdf> edit|save-as|quit\n", stderr);
        return 2;
    }
    const QString mode = arguments.at(3);
    auto dialogs = std::make_shared<vellix::testing::ScriptedDialogService>();
    vellix::testing::AppTestContext app(
        quorin::pdfengine::worker::PdfWorkerStarters::Process(vellix::testing::WorkerProgram()), arguments.at(1));
    app.Context->SetDialogs(dialogs);
    ReaderPageViewModel *reader = app.PageOf<ReaderPageViewModel>();
    if (reader == nullptr || !Change(*reader, arguments.at(2))) {
        std::fputs("the document could not be changed\n", stderr);
        return 1;
    }
    if (mode == QLatin1String("quit")) {
        return 0;
    }
    if (mode == QLatin1String("save-as")) {
        dialogs->OnAsked = [](const vellix::testing::AskedDialog &) {
            SayReady();
            QEventLoop open; // the file dialog, open until the test ends this run
            open.exec();
        };
        (void)AwaitInTest(reader->Editing()->SaveAsAsync(reader->SelectedDocument()));
        return 1;
    }
    SayReady();
    return QCoreApplication::exec();
}
