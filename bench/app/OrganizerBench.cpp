// The organizer over a real worker process with a thousand cards: interleaving a 500-page file with the
// 500 cards already there (the worker's open of the file included), reversing the thousand cards, and
// undoing that. The figures to read are the counters, in milliseconds, and "refreshes", the number of
// times the organizer re-announced its state during the interleave (its row changes in batches, so a
// handful, not one per card).
//
// A second benchmark builds the organizer's view for the first time, as opening the organizer does, in a
// window whose engine builds asynchronous parts between frames as the application's does. Counters, in
// milliseconds, the median of the runs with their range: "first_screen_ms", how long the UI thread is held
// building the view and drawing its first frame, and "complete_ms", until the parts built later are there
// too (the event loop runs meanwhile).
#include "app/Organizer/OrganizerPageViewModel.h"
#include "app/PdfModule.h"
#include "bench/common/BenchTheme.h"
#include "engine/worker/PdfWorkerClient.h"
#include "engine/worker/PdfWorkerStarters.h"
#include "ui/QmlEngineSetup.h"
#include "ui/hosting/QuorinContext.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using lumivelle::organizer::OrganizerPageViewModel;
using Clock = std::chrono::steady_clock;

constexpr const char *source = "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf"; // 17 pages

double Milliseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// A PDF of at least 500 pages: the manual, repeated.
QString LongPdf(const QTemporaryDir &dir, const QString &name)
{
    QStringList arguments {QStringLiteral("--empty"), QStringLiteral("--pages")};
    for (int copy = 0; copy < 30; ++copy) {
        arguments.append(QString::fromLatin1(source));
    }
    const QString path = dir.filePath(name);
    arguments << QStringLiteral("--") << path;
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), arguments);
    if (!qpdf.waitForFinished(-1) || qpdf.exitCode() != 0) {
        qFatal("qpdf could not write %s", qPrintable(path));
    }
    return path;
}

void InterleaveAThousandCards(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString fronts = LongPdf(dir, QStringLiteral("fronts.pdf"));
    const QString backs = LongPdf(dir, QStringLiteral("backs.pdf"));
    lumivelle::PdfModule::SetWorkerStarter(quorin::pdfengine::worker::PdfWorkerStarters::InProcess());
    const auto context = quorin::ui::hosting::QuorinContext::Create(std::make_shared<lumivelle::PdfModule>(),
        dir.filePath(QStringLiteral("data")), quorin::ui::hosting::InstanceRole::Secondary);
    double interleave = 0;
    double reverse = 0;
    double undo = 0;
    int refreshes = 0;
    for (auto _ : state) {
        const auto client
            = quorin::pdfengine::worker::PdfWorkerClient::Create(quorin::pdfengine::worker::PdfWorkerStarters::Process(
                QCoreApplication::applicationDirPath() + QStringLiteral("/vellix-worker")));
        OrganizerPageViewModel organizer(*context, client, nullptr);
        // Thumbnails of a single pixel: the worker's time goes to the organizer's own requests.
        organizer.SetRenderScaling(0);
        QCoro::waitFor(organizer.AddFilesAsync({fronts}, false));
        int counted = 0;
        QObject::connect(&organizer, &OrganizerPageViewModel::Refreshed, [&counted] { ++counted; });
        const Clock::time_point start = Clock::now();
        QCoro::waitFor(organizer.InterleaveWithAsync(backs));
        const Clock::time_point interleaved = Clock::now();
        organizer.Reverse();
        const Clock::time_point reversed = Clock::now();
        organizer.Undo();
        const Clock::time_point undone = Clock::now();
        interleave += Milliseconds(start, interleaved);
        reverse += Milliseconds(interleaved, reversed);
        undo += Milliseconds(reversed, undone);
        refreshes = counted;
        state.SetIterationTime(Milliseconds(start, undone) / 1000);
        QCoro::waitFor(organizer.ClearAsync());
        QCoro::waitFor(client->DisposeAsync());
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["interleave_ms"] = interleave / iterations;
    state.counters["reverse_ms"] = reverse / iterations;
    state.counters["undo_ms"] = undo / iterations;
    state.counters["refreshes"] = refreshes;
    context->Dispose();
}

struct ViewTimes {
    double FirstScreen = 0;
    double Complete = 0;
};

// Builds the organizer's view over organizer in a fresh engine and window and shows its first frame.
ViewTimes BuildView(OrganizerPageViewModel &organizer)
{
    QQmlEngine engine;
    quorin::ui::ConfigureQmlEngine(engine);
    QQuickWindow window;
    window.resize(1200, 800);
    engine.setIncubationController(window.incubationController());
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Lumivelle/Organizer/OrganizerPageView.qml")));
    if (!component.isReady()) {
        qFatal("%s", qPrintable(component.errorString()));
    }
    const Clock::time_point start = Clock::now();
    std::unique_ptr<QObject> created(component.createWithInitialProperties(
        {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(&organizer)}, {QStringLiteral("width"), 1200},
            {QStringLiteral("height"), 800}}));
    auto *view = qobject_cast<QQuickItem *>(created.get());
    if (view == nullptr) {
        qFatal("%s", qPrintable(component.errorString()));
    }
    view->setParentItem(window.contentItem());
    window.show();
    benchmark::DoNotOptimize(window.grabWindow());
    const Clock::time_point shown = Clock::now();
    const auto built = [&] {
        return view->findChild<QObject *>(QStringLiteral("PagesTab")) != nullptr
            && view->findChild<QObject *>(QStringLiteral("EditTab")) != nullptr
            && engine.incubationController()->incubatingObjectCount() == 0;
    };
    while (!built()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const Clock::time_point complete = Clock::now();
    view->setParentItem(nullptr);
    return {Milliseconds(start, shown), Milliseconds(start, complete)};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void OpenTheOrganizerView(benchmark::State &state)
{
    QTemporaryDir dir;
    const auto theme = vellix::bench::MakeTheme();
    lumivelle::PdfModule::SetWorkerStarter(quorin::pdfengine::worker::PdfWorkerStarters::InProcess());
    const auto context = quorin::ui::hosting::QuorinContext::Create(std::make_shared<lumivelle::PdfModule>(),
        dir.filePath(QStringLiteral("data")), quorin::ui::hosting::InstanceRole::Secondary);
    const auto client
        = quorin::pdfengine::worker::PdfWorkerClient::Create(quorin::pdfengine::worker::PdfWorkerStarters::InProcess());
    std::vector<double> firstScreen;
    std::vector<double> complete;
    for (auto _ : state) {
        OrganizerPageViewModel organizer(*context, client, nullptr);
        const ViewTimes times = BuildView(organizer);
        firstScreen.push_back(times.FirstScreen);
        complete.push_back(times.Complete);
        state.SetIterationTime(times.FirstScreen / 1000);
    }
    QCoro::waitFor(client->DisposeAsync());
    context->Dispose();
    quorin::ui::theming::ThemeResources::SetCurrent(nullptr);
    state.counters["first_screen_ms"] = Median(firstScreen);
    state.counters["first_screen_min_ms"] = *std::min_element(firstScreen.begin(), firstScreen.end());
    state.counters["first_screen_max_ms"] = *std::max_element(firstScreen.begin(), firstScreen.end());
    state.counters["complete_ms"] = Median(complete);
}

} // namespace

BENCHMARK(OpenTheOrganizerView)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(InterleaveAThousandCards)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
