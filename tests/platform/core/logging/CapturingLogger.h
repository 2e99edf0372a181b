#pragma once

#include "platform/core/logging/Logging.h"

#include <QString>

#include <mutex>
#include <optional>
#include <vector>

namespace vellix::testing {

// A logger that keeps every record it is given, for tests that check what a service logs.
class CapturingLogger : public quorin::core::ILogger
{
public:
    struct Record {
        quorin::core::LogLevel Level;
        QString Message;
        std::optional<QString> Error; // the exception's text, when one came with the record
    };

    [[nodiscard]] bool IsEnabled(quorin::core::LogLevel level) const override
    {
        return level != quorin::core::LogLevel::None;
    }

    void Write(quorin::core::LogLevel level, int, const QString &message, const std::exception *error) override
    {
        const std::lock_guard lock(m_lock);
        m_records.push_back(
            {level, message, error ? std::optional<QString>(quorin::core::ExceptionText(*error)) : std::nullopt});
    }

    [[nodiscard]] std::vector<Record> Records() const
    {
        const std::lock_guard lock(m_lock);
        return m_records;
    }

private:
    mutable std::mutex m_lock; // records may arrive from any thread
    std::vector<Record> m_records;
};

} // namespace vellix::testing
