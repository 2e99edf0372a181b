#pragma once

#include <QCoro/QCoroTask>

#include <functional>

class QObject;

namespace lumivelle::reader {

// Shows a dialog's model in the window of view (the dialog's QML file; none: the tool-dialog window of the
// model's kind) and completes once it has closed. The model must outlive the task.
using DialogPresenter = std::function<QCoro::Task<>(QObject *model, const char *view)>;

} // namespace lumivelle::reader
