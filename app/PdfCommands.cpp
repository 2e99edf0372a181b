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
    {"pdf.organize", "pdf.cmd.organize", nullptr, nullptr, "organize"},
};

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

// The features' commands that show the reader before they run, and whether the palette then runs the
// command to its end or only starts it.
struct ShownFirst {
    const char *Name;
    bool AwaitEnd;
};
constexpr ShownFirst shownFirst[] = {
    {"openCommand", true},
    {"showHistoryCommand", true},
    {"focusSearchCommand", false},
    {"newDocumentCommand", true},
    {"presentCommand", false},
    {"showBookmarksCommand", false},
    {"signWithCertificateCommand", true},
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

// Shows the reader, then runs target (to its end when awaitEnd).
QObject *ShowReaderThen(ShellViewModel &shell, ReaderPageViewModel &reader, QObject *target, bool awaitEnd)
{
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
            return ShowReaderThen(shell, reader, command, shown.AwaitEnd);
        }
    }
    return new quorin::ui::commands::ForwardedCommand(command);
}

// The command object of a row, or null when its page is not built yet.
QObject *MakeWork(const Row &row, ShellViewModel &shell)
{
    const QString id = QString::fromLatin1(row.Page);
    return HasPage(shell, id) ? new quorin::ui::RelayCommand([&shell, id] { shell.Navigate(id); }) : nullptr;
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
        QObject *work = MakeWork(row, shell);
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
