#pragma once

#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>

class QObject;

namespace quorin::ui::hosting {
class QuorinContext;
}

namespace lumivelle::reader {

// How the reader shows the dialogs of its document tools (create, export, report): the window of a
// model, given by its view's URL, shown modally; the task completes when the window has closed. The
// application's builds the window with the QML engine of the main window that the dialog service is
// bound to; tests put one in its place that answers for the user through the model.
struct ToolDialogs {
    using Presenter = std::function<QCoro::Task<>(QObject *model, QUrl view)>;

    static constexpr const char *CreatePdfView = "qrc:/Lumivelle/CreatePdf/CreatePdfDialog.qml";
    static constexpr const char *ExportView = "qrc:/Lumivelle/ExportDialog/ExportDialog.qml";
    static constexpr const char *InspectView = "qrc:/Lumivelle/Inspection/InspectDialog.qml";

    // The model must outlive the returned task. A window that cannot be built is our own bug:
    // InvalidOperationException with the QML errors in the message.
    [[nodiscard]] static Presenter Application(quorin::ui::hosting::QuorinContext &context);
};

} // namespace lumivelle::reader
