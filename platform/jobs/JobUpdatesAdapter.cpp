#include "platform/jobs/JobUpdatesAdapter.h"

#include "platform/jobs/JobQueue.h"

#include <QMetaObject>

#include <mutex>

namespace quorin::jobs {

// Lets the listener post to the adapter only while it exists: the destructor clears the target under the same lock that
// a post holds.
struct JobUpdatesAdapter::Relay {
    std::mutex Gate;
    JobUpdatesAdapter *Target = nullptr;
};

JobUpdatesAdapter::JobUpdatesAdapter(std::shared_ptr<JobQueue> queue, QObject *parent)
    : QObject(parent)
    , m_queue(std::move(queue))
    , m_relay(std::make_shared<Relay>())
{
    m_relay->Target = this;
    m_subscription = m_queue->Subscribe([relay = m_relay](const JobSnapshot &snapshot) {
        const std::lock_guard lock(relay->Gate);
        if (relay->Target != nullptr) {
            JobUpdatesAdapter *target = relay->Target;
            QMetaObject::invokeMethod(
                target, [target, snapshot] { Q_EMIT target->JobUpdated(snapshot); }, Qt::QueuedConnection);
        }
    });
}

JobUpdatesAdapter::~JobUpdatesAdapter()
{
    m_queue->Unsubscribe(m_subscription);
    const std::lock_guard lock(m_relay->Gate);
    m_relay->Target = nullptr;
}

} // namespace quorin::jobs
