#pragma once

#include <QObject>
#include <QPointer>
#include <QScopeGuard>

namespace lumivelle::reader {

// Ends a dialog's model after its window: the window is deleted later once it has closed, and its bindings
// must never see the model gone, so the model is deleted later too, after it. Runs the model's own
// release first (nothing for most). A model whose parent died first is left alone.
template<typename Model, typename Release>
[[nodiscard]] auto EndAfterWindow(Model *model, Release release)
{
    return qScopeGuard([model = QPointer<Model>(model), release] {
        if (model) {
            release(*model);
            model->deleteLater();
        }
    });
}

template<typename Model>
[[nodiscard]] auto EndAfterWindow(Model *model)
{
    return EndAfterWindow(model, [](Model &) {});
}

} // namespace lumivelle::reader
