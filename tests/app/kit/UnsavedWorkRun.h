#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace vellix::testing {

// A run of the application (the test program app_unsaved_work_child) that opens a PDF on a data root and
// changes it twice over a real worker process: the last page deleted, then the first page turned a quarter
// clockwise. Modes: "edit" waits with the changes unsaved, "save-as" waits with its Save As dialog open,
// "quit" ends normally. A run still going when the object goes is killed.
class UnsavedWorkRun
{
public:
    UnsavedWorkRun() = default;
    UnsavedWorkRun(const UnsavedWorkRun &) = delete;
    UnsavedWorkRun &operator=(const UnsavedWorkRun &) = delete;
    ~UnsavedWorkRun();

    // Starts the run; a test failure when it cannot start.
    void Start(const QString &dataRoot, const QString &pdf, const QString &mode);
    // Waits until the run says its changes are made (and its dialog is open); false when it ended first.
    [[nodiscard]] bool WaitUntilReady();
    // Ends the run with SIGKILL, as a crash does: nothing of its own gets to clean up.
    void Kill();
    // Waits for a run that ends by itself; true when it ended normally with exit code 0.
    [[nodiscard]] bool EndsNormally();

    // The work folders of runs in a data root's recovery folder, by name.
    [[nodiscard]] static QStringList WorkFolders(const QString &recovery);

private:
    QProcess m_process;
};

} // namespace vellix::testing
