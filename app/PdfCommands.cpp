#include "app/PdfCommands.h"

#include "app/PdfModule.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "ui/commands/FeatureController.h"
#include "ui/commands/ForwardedCommand.h"
#include "ui/commands/PaletteEntries.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/shell/ShellCommand.h"
#include "ui/shell/ShellViewModel.h"

#include <QPointer>

namespace lumivelle::PdfCommands {

namespace {

using quorin::ui::shell::ShellCommand;
using quorin::ui::shell::ShellViewModel;

constexpr Row rows[] = {
    {"pdf.organize", "pdf.cmd.organize", nullptr, nullptr, Work::ShowPage, "organize"},
};

QObject *ReaderCommand(const ReaderPageViewModel &reader, const char *name)
{
    return reader.property(name).value<QObject *>();
}

bool HasPage(const ShellViewModel &shell, const QString &id)
{
    const QList<quorin::ui::shell::PageViewModel *> pages = shell.AllPages();
    return std::any_of(pages.cbegin(), pages.cend(), [&id](const auto *page) { return page->Id() == id; });
}

// Shows the reader, once it has a view to show it in.
void ShowReader(ShellViewModel &shell, const ReaderPageViewModel &reader)
{
    if (reader.ShowInNavigation()) {
        shell.Navigate(reader.Id());
    }
}

// The features' commands that show the reader before they run, and how.
struct ShownFirst {
    const char *Name;
    Work Work;
};
constexpr ShownFirst shownFirst[] = {
    {"openCommand", Work::ShowReaderThenAwait},
    {"showHistoryCommand", Work::ShowReaderThenAwait},
    {"focusSearchCommand", Work::ShowReaderThenRun},
    {"newDocumentCommand", Work::ShowReaderThenAwait},
    {"presentCommand", Work::ShowReaderThenRun},
    {"showBookmarksCommand", Work::ShowReaderThenRun},
    {"signWithCertificateCommand", Work::ShowReaderThenAwait},
};

QCoro::Task<> Run(QPointer<QObject> command, bool awaitEnd)
{
    if (!command || !command->property("canExecute").toBool()) {
        co_return;
    }
    if (auto *async = qobject_cast<quorin::ui::AsyncRelayCommand *>(command.data()); async != nullptr && awaitEnd) {
        co_await async->ExecuteAsync();
        co_return;
    }
    QMetaObject::invokeMethod(command, "execute", Qt::DirectConnection);
}

// Shows the reader, then runs target (to its end for ShowReaderThenAwait).
QObject *ShowReaderThen(ShellViewModel &shell, ReaderPageViewModel &reader, QObject *target, Work work)
{
    const bool awaitEnd = work == Work::ShowReaderThenAwait;
    return new quorin::ui::AsyncRelayCommand(
        [&shell, guardedReader = QPointer<ReaderPageViewModel>(&reader), command = QPointer<QObject>(target),
            awaitEnd](std::stop_token) {
            if (guardedReader) {
                ShowReader(shell, *guardedReader);
            }
            return Run(command, awaitEnd);
        });
}

// What a feature's palette entry runs: its command, after showing the reader when the command asks for that.
QObject *FeatureWork(ShellViewModel &shell, ReaderPageViewModel &reader, QObject *command)
{
    for (const ShownFirst &shown : shownFirst) {
        if (command->objectName() == QLatin1String(shown.Name)) {
            return ShowReaderThen(shell, reader, command, shown.Work);
        }
    }
    return new quorin::ui::commands::ForwardedCommand(command);
}

// The command object of a row, or null when its work is not built yet.
QObject *MakeWork(const Row &row, ShellViewModel &shell, ReaderPageViewModel &reader)
{
    switch (row.Work) {
    case Work::ReaderCommand: {
        QObject *target = ReaderCommand(reader, row.Target);
        return target == nullptr ? nullptr : new quorin::ui::commands::ForwardedCommand(target);
    }
    case Work::ShowReaderThenRun:
    case Work::ShowReaderThenAwait: {
        QObject *target = ReaderCommand(reader, row.Target);
        return target == nullptr ? nullptr : ShowReaderThen(shell, reader, target, row.Work);
    }
    case Work::ShowPage: {
        const QString id = QString::fromLatin1(row.Target);
        return HasPage(shell, id) ? new quorin::ui::RelayCommand([&shell, id] { shell.Navigate(id); }) : nullptr;
    }
    }
    return nullptr;
}

std::optional<QString> Text(const char *text)
{
    return text == nullptr ? std::nullopt : std::optional(QString::fromLatin1(text));
}

} // namespace

std::span<const Row> Rows()
{
    return rows;
}

std::vector<std::unique_ptr<ShellCommand>> Create(
    quorin::ui::hosting::QuorinContext &context, ReaderPageViewModel &reader)
{
    ShellViewModel &shell = *context.Shell();
    std::vector<std::unique_ptr<ShellCommand>> commands;
    for (const Row &row : rows) {
        QObject *work = MakeWork(row, shell, reader);
        if (work == nullptr) {
            continue;
        }
        auto command = std::make_unique<ShellCommand>(
            QString::fromLatin1(row.Id), QString::fromLatin1(row.TitleKey), work, Text(row.Gesture));
        if (row.AlternateGesture != nullptr) {
            command->SetDefaultAlternates({QString::fromLatin1(row.AlternateGesture)});
        }
        commands.push_back(std::move(command));
    }
    for (const quorin::ui::commands::FeatureController *feature : reader.Features()) {
        for (auto &entry : quorin::ui::commands::PaletteEntries(
                 *feature, [&](QObject *command) { return FeatureWork(shell, reader, command); })) {
            commands.push_back(std::move(entry));
        }
    }
    return commands;
}

} // namespace lumivelle::PdfCommands
