#pragma once

#include <QString>

#include <vector>

namespace quorin::core::diagnostics {

// How long start-up takes, measured from the moment the system started the process (not from the
// first mark), so the first mark already shows the cost of process creation and loading. Fixed
// points of the start-up path call Mark; once the first frame is drawn the host logs Describe().
// Process-wide and thread-safe; marks are never cleared.
class StartupTimeline
{
public:
    struct Entry {
        QString Name;
        double Milliseconds = 0; // since process start
        friend bool operator==(const Entry &, const Entry &) = default;
    };

    StartupTimeline() = delete;

    // Appends (name, elapsed); duplicate names are kept.
    static void Mark(const QString &name);
    [[nodiscard]] static std::vector<Entry> Snapshot();
    // "main 84 ms, framework 412 ms": whole milliseconds, halves rounded away from zero; empty
    // without marks.
    [[nodiscard]] static QString Describe();
};

} // namespace quorin::core::diagnostics
