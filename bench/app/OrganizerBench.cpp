// The organizer over a real worker process with a thousand cards: interleaving a 500-page file with the
// 500 cards already there (the worker's open of the file included), reversing the thousand cards, and
// undoing that. The figures to read are the counters, in milliseconds, and "refreshes", the number of
// times the organizer re-announced its state during the interleave (its row changes in batches, so a
// handful, not one per card).
#include "app/Organizer/OrganizerPageViewModel.h"
#include "app/PdfModule.h"
#include "engine/worker/PdfWorkerClient.h"
#include "engine/worker/PdfWorkerStarters.h"
#include "ui/hosting/QuorinContext.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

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

} // namespace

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
