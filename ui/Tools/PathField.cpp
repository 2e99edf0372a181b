/*
 * Lets the user fill a path input from a dialog. The browse command starts BrowseAsync, which
 * waits for PickAsync to show the dialog chosen by the field's kind and passes the result to
 * SetPath. A path bound from the view goes through the same setter, so both ways announce a change
 * with PathChanged.
 */
#include "ui/Tools/PathField.h"

#include "ui/AsyncRelayCommand.h"
#include "ui/Tools/ToolPageViewModel.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"

#include <QPointer>

namespace quorin::ui::tools {

PathField::PathField(
    ToolPageViewModel *page, QString labelKey, std::optional<QString> hintKey, PathKind kind, PathFieldOptions options)
    : ToolField(page, std::move(labelKey), std::move(hintKey))
    , m_kind(kind)
    , m_options(std::move(options))
    , m_browseCommand(new AsyncRelayCommand([this](std::stop_token) { return BrowseAsync(); }, this))
{ }

void PathField::SetPath(const QString &value)
{
    // An equal path stops here, so a view that writes back the value it has just read raises no
    // further signal.
    if (m_path == value) {
        return;
    }
    m_path = value;
    Q_EMIT PathChanged();
}

QCoro::Task<> PathField::BrowseAsync()
{
    // The field may be destroyed while the picker is open. The QPointer is null by then, and the
    // test after co_await keeps the coroutine from using a dead object.
    QPointer self(this);
    const std::optional<QString> chosen = co_await PickAsync();
    if (self && chosen && !chosen->isEmpty()) {
        SetPath(*chosen);
    }
}

QCoro::Task<std::optional<QString>> PathField::PickAsync()
{
    services::IDialogService &dialogs = Page()->Context().Dialogs();
    switch (m_kind) {
    case PathKind::SaveFile: {
        // The name is asked for each time the picker opens, so it can follow the page's current
        // input. An empty std::function is skipped because calling it would throw.
        const std::optional<QString> suggested = m_options.SuggestName ? m_options.SuggestName() : std::nullopt;
        co_return co_await dialogs.SaveFileAsync(
            Label(), suggested.value_or(QStringLiteral("output")), m_options.Filters);
    }
    case PathKind::Folder:
        co_return co_await dialogs.OpenFolderAsync(Label());
    case PathKind::OpenFile:
        break;
    }
    const QStringList paths = co_await dialogs.OpenFilesAsync(Label(), false, m_options.Filters);
    // An empty list becomes nullopt, which BrowseAsync treats as no choice.
    co_return paths.isEmpty() ? std::nullopt : std::optional(paths.first());
}

} // namespace quorin::ui::tools
