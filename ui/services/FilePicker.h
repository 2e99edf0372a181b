#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

class QQuickWindow;

namespace quorin::ui::services {

// The desktop's open-file, save-file and folder pickers (Qt Quick Dialogs, native where the platform
// offers one), shown modally over an owner window built by QML. Cancelling gives an empty list or
// nothing, never an error; picked items without a local path (a virtual file system) are dropped.
namespace FilePicker {

// One file type of a picker: its shown name (may be empty) and its glob patterns ("*.pdf").
using NamedPatterns = std::pair<QString, QStringList>;

// The picker's name filters, one per type in the given order ("PDF (*.pdf)"); no types give none,
// which offers all files.
[[nodiscard]] QStringList NameFilters(const QList<NamedPatterns> &types);

// The local paths of the picked addresses, in order, without those that have none.
[[nodiscard]] QStringList LocalPaths(const QList<QUrl> &picked);

[[nodiscard]] QCoro::Task<QStringList> OpenFilesAsync(QQuickWindow *owner, QString title, bool allowMultiple,
                                                      QStringList nameFilters);
[[nodiscard]] QCoro::Task<std::optional<QString>> OpenFolderAsync(QQuickWindow *owner, QString title);
// Asks before overwriting an existing file.
[[nodiscard]] QCoro::Task<std::optional<QString>> SaveFileAsync(QQuickWindow *owner, QString title,
                                                                QString suggestedName, QStringList nameFilters);

} // namespace FilePicker

} // namespace quorin::ui::services
