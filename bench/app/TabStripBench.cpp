// The document tab strip of the reader with twenty open documents, in a window where about six tabs fit:
// each step changes the tabs as the reader does and draws the window at once, timed on the UI thread.
// Switching selects a tab seven places on (the strip scrolls it into view); closing selects a neighbour
// and removes the tab from the list; opening appends it again and selects it.
//
// Counters, in milliseconds on the UI thread for one step and its frame: "switch_median_ms" and
// "switch_max_ms", "open_median_ms" and "open_max_ms", "close_median_ms" and "close_max_ms"; and
// "blocks_over_50ms", the steps that held the UI thread for 50 ms or more, which must stay 0.
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/TabListModel.h"
#include "bench/common/BenchTheme.h"
#include "bench/common/QuickBenchmarkMain.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfWorkerClient.h"
#include "engine/worker/PdfWorkerStarters.h"
#include "ui/QmlEngineSetup.h"
#include "ui/theming/ThemeResources.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace lumivelle::reader;
using namespace quorin::pdfengine::worker;

constexpr const char *source = "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf";
constexpr int documents = 20;
constexpr int rounds = 5;
constexpr double blockMs = 50;

// The strip over a stand-in for the reader's view model: its tab list and selected tab.
constexpr const char *stripQml = R"(
import QtQuick
import Lumivelle.Tabs
Item {
    id: reader
    property QtObject documents: null
    property QtObject selectedDocument: null
    readonly property bool hasDocuments: true
    readonly property QtObject tabs: null
    width: 1100
    height: 60
    DocumentTabStrip { viewModel: reader; anchors.fill: parent }
}
)";

// Opens every file through the worker, all at once, and waits for the documents.
std::vector<std::unique_ptr<PdfTabViewModel>> OpenAll(PdfWorkerClient &client, const QStringList &paths)
{
    std::vector<std::unique_ptr<PdfTabViewModel>> tabs;
    auto opening = [&]() -> QCoro::Task<> {
        for (const QString &path : paths) {
            tabs.push_back(std::make_unique<PdfTabViewModel>(co_await client.OpenAsync(path), nullptr));
        }
    };
    QCoro::Task<> running = opening();
    QEventLoop loop;
    while (!running.isReady()) {
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return tabs;
}

// Runs a step and draws the window; returns the time both took.
double StepMs(QQuickWindow &window, const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(window.grabWindow());
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Reports the median and the longest of times under name, and counts the blocks among them.
void Report(benchmark::State &state, const char *name, std::vector<double> times, int &blocks)
{
    std::sort(times.begin(), times.end());
    state.counters[std::string(name) + "_median_ms"] = times[times.size() / 2];
    state.counters[std::string(name) + "_max_ms"] = times.back();
    blocks += static_cast<int>(std::count_if(times.begin(), times.end(), [](double ms) { return ms >= blockMs; }));
}

void SwitchOpenAndCloseTabs(benchmark::State &state)
{
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 1; i <= documents; ++i) {
        paths.append(dir.filePath(QStringLiteral("Quarterly report %1.pdf").arg(i)));
        if (!QFile::copy(QString::fromLatin1(source), paths.back())) {
            state.SkipWithError("the sample document is missing");
            return;
        }
    }
    const auto theme = vellix::bench::MakeTheme();
    const auto client = PdfWorkerClient::Create(
        PdfWorkerStarters::Process(QCoreApplication::applicationDirPath() + QStringLiteral("/vellix-worker")));
    const auto tabs = OpenAll(*client, paths);
    TabListModel model;
    for (const auto &tab : tabs) {
        model.Append(tab.get());
    }
    std::vector<double> switching;
    std::vector<double> opening;
    std::vector<double> closing;
    for (auto _ : state) {
        QQmlEngine engine;
        quorin::ui::ConfigureQmlEngine(engine);
        QQmlComponent component(&engine);
        component.setData(stripQml, QUrl(QStringLiteral("qrc:/bench/TabStrip.qml")));
        std::unique_ptr<QObject> reader(component.createWithInitialProperties(
            {{QStringLiteral("documents"), QVariant::fromValue<QObject *>(&model)},
                {QStringLiteral("selectedDocument"), QVariant::fromValue<QObject *>(model.At(0))}}));
        if (!reader) {
            qFatal("%s", qPrintable(component.errorString()));
        }
        QQuickWindow window;
        window.resize(1100, 60);
        qobject_cast<QQuickItem *>(reader.get())->setParentItem(window.contentItem());
        window.show();
        const auto select = [&reader](QObject *tab) { reader->setProperty("selectedDocument", QVariant::fromValue(tab)); };
        for (int round = 0; round < rounds; ++round) {
            for (int i = 0; i < documents; ++i) {
                const int row = (i * 7) % documents;
                switching.push_back(StepMs(window, [&] { select(model.At(row)); }));
            }
            for (int i = 0; i < documents; ++i) {
                const int row = (i * 7) % documents;
                PdfTabViewModel *tab = model.At(row);
                closing.push_back(StepMs(window, [&] {
                    select(model.At(row == 0 ? 1 : row - 1));
                    model.RemoveAt(row);
                }));
                opening.push_back(StepMs(window, [&] {
                    model.Append(tab);
                    select(tab);
                }));
            }
        }
    }
    int blocks = 0;
    Report(state, "switch", std::move(switching), blocks);
    Report(state, "open", std::move(opening), blocks);
    Report(state, "close", std::move(closing), blocks);
    state.counters["blocks_over_50ms"] = blocks;
    quorin::ui::theming::ThemeResources::SetCurrent(nullptr);
}

} // namespace

BENCHMARK(SwitchOpenAndCloseTabs)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    return vellix::bench::RunWithQuickApplication(argc, argv);
}
