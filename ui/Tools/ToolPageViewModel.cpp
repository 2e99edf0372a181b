/*
 * Runs the work of a tool page and looks after its modes. RunAsync lets one piece of work run at a
 * time and handles the busy flag, the error text and the run mark; saving goes through it, copying
 * does not. The coroutines hold QPointers, since the page or a field may be destroyed while they
 * wait, and check them before using either again. Samples are added on the first activation.
 */
#include "ui/Tools/ToolPageViewModel.h"

#include "platform/core/filesystem/AtomicFileWriter.h"
#include "platform/core/filesystem/PrivateAccess.h"
#include "platform/core/filesystem/TempFileManager.h"
#include "platform/core/settings/AppSettings.h"
#include "platform/localization/Localizer.h"
#include "platform/storage/SettingsService.h"
#include "ui/RelayCommand.h"
#include "ui/Tools/SensitiveBanner.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"
#include "ui/services/SensitiveClipboard.h"
#include "ui/shell/ShellViewModel.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>

#include <new>

namespace quorin::ui::tools {

using localization::Localizer;

ToolPageViewModel::ToolPageViewModel(hosting::QuorinContext &context, const QString &id, const QString &titleKey,
    const QString &iconKey, const QString &descriptionKey, QString categoryKey, bool isSensitive)
    : PageViewModel(id, titleKey, iconKey)
    , m_context(context)
    , m_categoryKey(std::move(categoryKey))
    , m_isSensitive(isSensitive)
    , m_modes(new ObjectListModel<ToolMode>(this))
    , m_clearAllCommand(new RelayCommand([this] { ClearAll(); }, this))
    , m_backToHubCommand(new RelayCommand([this] { BackToHub(); }, this))
{
    SetDescriptionKey(descriptionKey);
    connect(m_modes, &ObjectListModelBase::CountChanged, this, &ToolPageViewModel::HasModesChanged);
    connect(m_modes, &QAbstractItemModel::modelReset, this, &ToolPageViewModel::HasModesChanged);
}

QString ToolPageViewModel::Category() const
{
    return Localizer::Current().Get(m_categoryKey);
}

void ToolPageViewModel::SetSelectedMode(ToolMode *mode)
{
    if (m_selectedMode == mode) {
        return;
    }
    m_selectedMode = mode;
    // An error shown for the mode just left must not stand under the new one.
    SetError(QString());
    Q_EMIT SelectedModeChanged();
}

int ToolPageViewModel::SelectedModeIndex() const
{
    return m_selectedMode == nullptr ? -1 : m_modes->IndexOf(m_selectedMode);
}

void ToolPageViewModel::SetSelectedModeIndex(int index)
{
    if (index >= 0 && index < m_modes->Count()) {
        SetSelectedMode(m_modes->At(index));
    }
}

void ToolPageViewModel::ShowError(const QString &message)
{
    SetError(message);
}

void ToolPageViewModel::SetError(const QString &value)
{
    if (m_error == value) {
        return;
    }
    m_error = value;
    Q_EMIT ErrorChanged();
}

void ToolPageViewModel::SetIsBusy(bool value)
{
    if (m_isBusy == value) {
        return;
    }
    m_isBusy = value;
    Q_EMIT IsBusyChanged();
}

QString ToolPageViewModel::SensitiveBanner() const
{
    return SensitiveBanner::Text(m_context.Settings().Current().SensitiveClipboardClearSeconds);
}

void ToolPageViewModel::SetStatus(const QString &text) const
{
    if (shell::ShellViewModel *shell = m_context.Shell()) {
        shell->SetStatusText(text);
    }
}

QString ToolPageViewModel::DescribeError(const std::exception &error) const
{
    return core::ExceptionMessage(error);
}

QCoro::Task<> ToolPageViewModel::RunAsync(Work work, bool markRun, std::stop_token stop)
{
    if (!work) {
        // In a coroutine this exception is kept in the task and reaches the caller when it awaits
        // the result.
        throw core::ArgumentNullException(QStringLiteral("work"));
    }
    // A call during running work is dropped, not queued. No co_await lies between this test and
    // SetIsBusy, so two calls on one thread cannot both get through.
    if (m_isBusy) {
        co_return;
    }
    QPointer self(this);
    SetIsBusy(true);
    SetError(QString());
    // No value means success; an empty text would still count as a failure.
    std::optional<QString> failure;
    try {
        co_await work(stop);
    } catch (const std::bad_alloc &) {
        // Handlers are tried in order, so this one must stand before std::exception, the base of
        // bad_alloc, which would turn it into an error text.
        throw;
    } catch (const core::OperationCanceledException &) {
        // Cancelling is treated as a failure: the message is shown and the mode is not marked as
        // run.
        failure = localization::Text("tool.cancelled");
    } catch (const std::exception &error) {
        // DescribeError needs a living page. The empty text is never shown, because the check
        // below returns first.
        failure = self ? DescribeError(error) : QString();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        SetError(*failure);
    } else if (markRun && m_selectedMode != nullptr) {
        m_selectedMode->SetHasRun(true);
    }
    // Comes last, so that listeners of IsBusyChanged find the error and the run mark settled.
    SetIsBusy(false);
}

QCoro::Task<> ToolPageViewModel::CopyAsync(QString text, bool sensitive)
{
    if (text.isEmpty() || m_context.Shell() == nullptr) {
        co_return;
    }
    QPointer self(this);
    services::SensitiveClipboard &clipboard = m_context.Shell()->SensitiveClipboard();
    co_await clipboard.CopyAsync(std::move(text), sensitive);
    if (!self) {
        co_return;
    }
    // With 0 seconds nothing is said about clearing, so even a sensitive copy gets the plain
    // message; with 30 the message names the 30 seconds.
    const int seconds = clipboard.ClearAfterSeconds();
    SetStatus(sensitive && seconds > 0 ? Localizer::Current().Format(QStringLiteral("tool.copied.sensitive"), {seconds})
                                       : localization::Text("tool.copied"));
}

QCoro::Task<> ToolPageViewModel::SaveOutputAsync(OutputField *output)
{
    if (output == nullptr) {
        throw core::ArgumentNullException(QStringLiteral("output"));
    }
    QPointer self(this);
    QPointer field(output);
    // Sensitive output needs a yes before a path is asked for.
    if (output->IsSensitive()) {
        const bool confirmed = co_await m_context.Dialogs().ConfirmAsync(
            localization::Text("tool.save.sensitive.title"), localization::Text("tool.save.sensitive.message"),
            localization::Text("tool.save.sensitive.confirm"), localization::Text("common.cancel"));
        // The field is used right after this, so it is checked here as well as the page.
        if (!confirmed || !self || !field) {
            co_return;
        }
    }
    const std::optional<QString> path = co_await Context().Dialogs().SaveFileAsync(
        field->Label(), field->SaveName().value_or(QStringLiteral("output.txt")), field->SaveFilters());
    // No path or an empty one means the dialog was cancelled, and the method ends without a
    // message.
    if (!path || path->isEmpty() || !self || !field) {
        co_return;
    }
    // Through RunAsync a failed write becomes the page's error text, and a save requested while
    // the page is busy does nothing.
    co_await RunAsync(
        [this, field, target = *path](std::stop_token stop) { return WriteOutputAsync(field, target, stop); }, true);
}

// The parameters are values, so the coroutine keeps its own copies in its frame; references could
// dangle across the co_await.
QCoro::Task<> ToolPageViewModel::WriteOutputAsync(QPointer<OutputField> output, QString path, std::stop_token stop)
{
    if (!output) {
        co_return;
    }
    QPointer self(this);
    // The text is read now, so the file gets what the field holds when writing starts, not when
    // the dialog was opened.
    co_await core::filesystem::AtomicFileWriter::WriteAllTextAsync(path, output->Text(), true, stop);
    if (self) {
        SetStatus(Localizer::Current().Format(QStringLiteral("tool.saved"), {QFileInfo(path).fileName()}));
    }
}

void ToolPageViewModel::ClearAll()
{
    // Clears all modes, not just the selected one. Taking back the run mark makes each show its
    // empty text again.
    for (int row = 0; row < m_modes->Count(); ++row) {
        ToolMode *mode = m_modes->At(row);
        for (ToolField *field : mode->AllFields()) {
            field->Clear();
        }
        mode->SetHasRun(false);
    }
    SetError(QString());
    SetStatus(localization::Text("tool.cleared"));
}

void ToolPageViewModel::BackToHub()
{
    if (ParentPageId() && m_context.Shell() != nullptr) {
        m_context.Shell()->Navigate(*ParentPageId());
    }
}

QString ToolPageViewModel::SampleFolder() const
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // Id128 gives 32 hex digits without braces or hyphens; six of them tell apart two folders made
    // within the same second.
    const QString unique = QUuid::createUuid().toString(QUuid::Id128).left(6);
    const QString folder = QDir(m_context.Temp().Root()).filePath(QStringLiteral("samples/%1-%2").arg(stamp, unique));
    if (!QDir().mkpath(folder)) {
        throw core::IOException(QStringLiteral("The folder “%1” could not be created.").arg(folder));
    }
    // The path has no trailing slash, so absolutePath is its parent, the shared "samples" folder;
    // it is restricted first, then the new folder in it.
    core::filesystem::PrivateAccess::MakePrivate(QFileInfo(folder).absolutePath());
    core::filesystem::PrivateAccess::MakePrivate(folder);
    return folder;
}

void ToolPageViewModel::EnsureSamples()
{
    if (m_samplesAdded) {
        return;
    }
    // Recorded first: samples that failed halfway are not added a second time on the next activation.
    m_samplesAdded = true;
    AddSamples();
}

void ToolPageViewModel::OnActivated()
{
    EnsureSamples();
    Q_EMIT SensitiveBannerChanged();
    Q_EMIT HasParentChanged();
}

void ToolPageViewModel::OnDeactivated()
{
    // Covers revealed text in every mode, so that it is hidden when the user comes back to the
    // page.
    for (int row = 0; row < m_modes->Count(); ++row) {
        for (ToolField *field : m_modes->At(row)->AllFields()) {
            if (auto *text = qobject_cast<TextField *>(field)) {
                text->SetIsRevealed(false);
            } else if (auto *output = qobject_cast<OutputField *>(field)) {
                output->SetIsRevealed(false);
            }
        }
    }
}

void ToolPageViewModel::OnLanguageChanged()
{
    // Category and banner are worked out at each read, so a signal is enough; the modes have to
    // pass the change on to their fields and actions.
    Q_EMIT CategoryChanged();
    Q_EMIT SensitiveBannerChanged();
    for (int row = 0; row < m_modes->Count(); ++row) {
        m_modes->At(row)->Refresh();
    }
}

ToolMode *ToolPageViewModel::Mode(const QString &titleKey, std::optional<QString> emptyKey)
{
    auto mode = std::make_unique<ToolMode>(titleKey, std::move(emptyKey));
    ToolMode *added = mode.get();
    m_modes->Append(std::move(mode));
    // The first mode becomes the selected one. It is appended before that, so SelectedModeIndex
    // already finds its row when the change is announced.
    if (m_selectedMode == nullptr) {
        SetSelectedMode(added);
    }
    return added;
}

// Searches by key and not by title, so the result does not depend on the language. The first match
// wins; an unknown key throws, so callers never get null.
ToolMode *ToolPageViewModel::ModeOf(const QString &titleKey) const
{
    for (int row = 0; row < m_modes->Count(); ++row) {
        if (m_modes->At(row)->TitleKey() == titleKey) {
            return m_modes->At(row);
        }
    }
    throw core::InvalidOperationException(QStringLiteral("The page has no mode titled %1.").arg(titleKey));
}

} // namespace quorin::ui::tools
