#pragma once

#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace vellix::testing {

// A virtual X display of the test's own (Xvfb), optionally with a window manager (openbox), whose keyboard
// xdotool types on as a user would (XTEST). While it lives, DISPLAY names it for the test's child processes.
class VirtualDesktop
{
public:
    // screen: Xvfb's "WIDTHxHEIGHTxDEPTH".
    explicit VirtualDesktop(const QString &screen, bool windowManager);
    ~VirtualDesktop();
    VirtualDesktop(const VirtualDesktop &) = delete;
    VirtualDesktop &operator=(const VirtualDesktop &) = delete;

    // The program the desktop needs that this machine lacks, for the test to skip with; empty when all are there.
    [[nodiscard]] const QString &Missing() const { return m_missing; }
    // Why the desktop did not start although its programs are there, for the test to fail with; empty when it runs.
    [[nodiscard]] const QString &Failure() const { return m_failure; }
    [[nodiscard]] const QString &Display() const { return m_display; }

    // The whole screen as the X server shows it; null when it cannot be taken.
    [[nodiscard]] QImage Screen() const;

    static ProgramResult Xdotool(const QStringList &arguments, int timeoutMs = 20000);
    // Waits for a visible window whose title matches and gives it the keyboard; says what went wrong when
    // none comes.
    static ::testing::AssertionResult Activate(const QString &title);
    // Types text and presses Enter.
    static void Type(const QString &text);
    // Presses keys in xdotool's notation ("ctrl+o").
    static void Press(const char *keys);

private:
    QProcess m_server;
    QProcess m_windowManager;
    QString m_display;
    QString m_missing;
    QString m_failure;
    QByteArray m_previousDisplay;
};

// The real vellix executable beside the test programs.
[[nodiscard]] QString VellixProgram();

// The environment of vellix run as a user runs it, with a data root (QUORIN_DATA_ROOT) and a desktop
// (XDG_DATA_HOME: the first run registers with it) of the test's own, on the given Qt platform, without a
// session bus.
[[nodiscard]] QProcessEnvironment VellixEnvironment(const QString &dataRoot, const QString &desktopData,
                                                    const QString &platform);

// The log of the runs on a data root; empty when there is none yet.
[[nodiscard]] QString VellixLog(const QString &dataRoot);

} // namespace vellix::testing
