#pragma once

#include "platform/jobs/JobModel.h"

#include <QObject>

#include <memory>

namespace quorin::jobs {

class JobQueue;

// Delivers the queue's JobUpdated on this object's thread (the UI thread), whatever thread made the change, in the
// order the changes were announced.
class JobUpdatesAdapter : public QObject
{
    Q_OBJECT
public:
    explicit JobUpdatesAdapter(std::shared_ptr<JobQueue> queue, QObject *parent = nullptr);
    ~JobUpdatesAdapter() override;

Q_SIGNALS:
    void JobUpdated(const quorin::jobs::JobSnapshot &snapshot);

private:
    struct Relay;
    std::shared_ptr<JobQueue> m_queue;
    std::shared_ptr<Relay> m_relay; // shared with the queue's listener, which may outlive this object
    int m_subscription = 0;
};

} // namespace quorin::jobs
