/*
 * Creates the update service at start-up when one is wanted and possible, then ties its start to
 * the application's Started signal and its completion to Exited.
 */
#include "ui/updates/UpdateStartup.h"

#include "ui/hosting/QuorinApplication.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/updates/QmlUpdateWindowHost.h"
#include "ui/updates/UpdateService.h"

#include <QPointer>

namespace quorin::ui::updates::UpdateStartup {

void Attach(hosting::QuorinApplication &application)
{
    hosting::QuorinContext *context = application.Context();
    if (context == nullptr || !UpdateService::WantedAtStartup()) {
        return;
    }
    std::unique_ptr<UpdateService> created = UpdateService::TryCreate(*context);
    if (!created) {
        return;
    }
    QPointer<UpdateService> service = created.release();
    context->SetUpdates(service);
    // The window is asked for when Started fires, not now. With service as the connection's
    // context, neither handler runs once the service has been destroyed.
    QObject::connect(&application, &hosting::QuorinApplication::Started, service, [service, &application] {
        service->Start(std::make_shared<QmlUpdateWindowHost>(service->Context(), application.Window()));
    }, Qt::SingleShotConnection);
    QObject::connect(&application, &hosting::QuorinApplication::Exited, service, [service] {
        service->CompleteIfPending();
        service->Dispose();
    }, Qt::SingleShotConnection);
}

} // namespace quorin::ui::updates::UpdateStartup
