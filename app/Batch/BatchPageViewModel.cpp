/*
 * Sets up the batch page with its id, title key and icon, creates the controller it exposes and
 * passes dropped paths straight on to it.
 */
#include "app/Batch/BatchPageViewModel.h"

#include "app/Batch/BatchController.h"

namespace lumivelle::batch {

BatchPageViewModel::BatchPageViewModel(quorin::ui::hosting::QuorinContext &context, QObject *parent)
    : PageViewModel(QString::fromLatin1(PageId), QStringLiteral("page.pdfBatch"), QStringLiteral("Icon.Batch"), parent)
    , m_batch(new BatchController(context, this))
{ }

QCoro::Task<bool> BatchPageViewModel::HandleFilesDroppedAsync(QStringList paths)
{
    m_batch->AddDropped(paths);
    co_return true;
}

} // namespace lumivelle::batch
