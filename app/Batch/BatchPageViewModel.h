#pragma once

#include "ui/shell/PageViewModel.h"

#include <QtQml/qqmlregistration.h>

namespace quorin::ui::hosting {
class QuorinContext;
}

namespace lumivelle::batch {

class BatchController;

// The Batch workspace page: its work is the batch controller's; files and folders dropped on the window
// join its list.
class BatchPageViewModel : public quorin::ui::shell::PageViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the product module")
    Q_PROPERTY(lumivelle::batch::BatchController *batch READ Batch CONSTANT)
    Q_MOC_INCLUDE("app/Batch/BatchController.h")

public:
    static constexpr const char *PageId = "pdf-batch";

    explicit BatchPageViewModel(quorin::ui::hosting::QuorinContext &context, QObject *parent = nullptr);

    [[nodiscard]] BatchController *Batch() const { return m_batch; }
    // Always handled, even when nothing was added.
    [[nodiscard]] QCoro::Task<bool> HandleFilesDroppedAsync(QStringList paths) override;

private:
    BatchController *m_batch; // a child of this page
};

} // namespace lumivelle::batch
