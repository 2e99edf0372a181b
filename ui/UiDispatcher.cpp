/*
 * Queues work onto another object's thread. PostToUiThread only picks the application object as
 * context and leaves the rest to PostTo.
 */
#include "ui/UiDispatcher.h"

#include "platform/core/Errors.h"
#include "ui/SafetyNet.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace quorin::ui {

void PostToUiThread(std::function<void()> work, QString where)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app == nullptr) {
        throw core::InvalidOperationException(QStringLiteral("There is no application to post UI work to."));
    }
    PostTo(app, std::move(work), std::move(where));
}

void PostTo(QObject *context, std::function<void()> work, QString where)
{
    if (context == nullptr) {
        throw core::ArgumentNullException(QStringLiteral("context"));
    }
    // The queued connection defers the work even when the caller is already on the target thread,
    // so it never runs inside this call. The lambda owns both arguments because the caller's may
    // be gone by then.
    QMetaObject::invokeMethod(
        context, [work = std::move(work), where = std::move(where)] { Guarded(where, work); }, Qt::QueuedConnection);
}

} // namespace quorin::ui
