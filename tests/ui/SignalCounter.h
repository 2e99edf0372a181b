#pragma once

#include <QObject>

namespace vellix::testing {

// Counts emissions of one signal (QSignalSpy would pull Qt Test into the program for this alone).
class SignalCounter
{
public:
    template<typename Sender, typename Signal>
    SignalCounter(const Sender *sender, Signal signal)
        : m_connection(QObject::connect(sender, signal, [this] { ++m_count; }))
    {
    }
    ~SignalCounter() { QObject::disconnect(m_connection); }
    SignalCounter(const SignalCounter &) = delete;
    SignalCounter &operator=(const SignalCounter &) = delete;

    [[nodiscard]] int count() const { return m_count; }

private:
    int m_count = 0;
    QMetaObject::Connection m_connection;
};

} // namespace vellix::testing
