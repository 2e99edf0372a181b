#pragma once

#include "ui/services/FileChooserRequest.h"

#include <QStringList>

#include <QCoro/QCoroTask>

class QQuickWindow;

namespace quorin::ui::services::FileChooser {

// Shows the application's own file chooser as a window of its own, modal over owner (a window built by
// QML) and centred on it, with the keyboard inside, and completes when the user is done: the chosen
// absolute paths, or an empty list when cancelled or closed. A save target that exists is replaced only
// after the user agrees, asked over the chooser. Throws InvalidOperationException when the chooser
// cannot be built.
[[nodiscard]] QCoro::Task<QStringList> ShowAsync(QQuickWindow *owner, FileChooserRequest request);

// Whether a save target may be written: true for a new name, else the user's answer to the question
// whether to replace the existing file, asked modally over owner.
[[nodiscard]] QCoro::Task<bool> MayReplaceAsync(QQuickWindow *owner, QString path);

} // namespace quorin::ui::services::FileChooser
