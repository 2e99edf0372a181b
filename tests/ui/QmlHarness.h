#pragma once

#include "tests/support/TestSupport.h"

#include <QAnimationDriver>
#include <QByteArray>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantAnimation>

#include <memory>
#include <optional>

class QQuickItem;
class QQuickWindow;

namespace vellix::testing {

// Renders window into build/screenshots/<fileName>, for a person to look at, checks in it what a user
// would see (ScreenshotCheck.h: not blank, readable text, nothing cut off) and returns the path; a window
// that cannot be grabbed or saved, or that fails a check, fails the test. On a high-density screen "@2x"
// is added before the extension. depictions names items that show content in its own colours, whose text
// the theme's contrast does not bind (see TextContrastProblems).
QString SaveScreenshot(QQuickWindow &window, const QString &fileName, const QStringList &depictions = {});

// Saves the picture as SaveScreenshot does without looking at it, for a picture that is not a view a user
// reads (a first frame that is only the window's colour, which its test checks itself).
QString SavePicture(QQuickWindow &window, const QString &fileName);

// Renders window as SaveScreenshot does, once the colour transitions that a change of theme or state
// started have finished, so that the picture shows the settled look.
QString SaveSettledScreenshot(QQuickWindow &window, const QString &fileName);

// Runs the tests that testFilter selects again in a child process of this test program whose one
// screen has twice the standard density, so that their screenshots show the 2x rendering.
[[nodiscard]] ProgramResult RunOnTwiceScaleScreen(const QString &testFilter);

// Where the machine has Xvfb, runs the tests that testFilter selects again in a child process on a
// virtual X display of 1366 × 768 device-independent pixels at the given scale, rendering with Qt Quick's
// default OpenGL backend (Mesa's software GL), and returns its result; nothing when the machine has no Xvfb.
// Screenshots of OpenGL windows carry "-gl" before their extension.
[[nodiscard]] std::optional<ProgramResult> RunUnderXvfbWithOpenGL(const QString &testFilter, int scale = 1);

// Chooses the scene-graph backend of the UI tests: Qt Quick's software one, which every machine has, or
// OpenGL inside a child process of RunUnderXvfbWithOpenGL. Call before the first window exists.
void UseTestGraphicsApi();

// The same on the offscreen screens that screenConfig (a JSON file of the offscreen platform) describes.
[[nodiscard]] ProgramResult RunOnScreen(const QString &screenConfig, const QString &testFilter);

// Loads a view offscreen against real objects and lets a test look at it: items by objectName, their
// properties, pointer hover, and a screenshot for a person. Rendering is Qt Quick's software backend,
// the one every machine has.
class QmlHarness
{
public:
    QmlHarness();
    ~QmlHarness();
    QmlHarness(const QmlHarness &) = delete;
    QmlHarness &operator=(const QmlHarness &) = delete;

    [[nodiscard]] QQmlEngine &Engine() { return m_engine; }

    // Creates the component at url (an Item, placed in a window of its implicit size, or a Window)
    // with the initial properties, shows it and lets it lay out. Fails the test on QML errors.
    void Load(const QUrl &url, const QVariantMap &initialProperties = {});
    // The same for QML text; relative imports resolve against base.
    void LoadText(const QByteArray &qml, const QUrl &base = {});

    // Destroys the view and its window, so that the objects it shows may go before the harness does.
    void Unload();

    [[nodiscard]] QQuickWindow *Window() const { return m_window; }
    [[nodiscard]] QObject *Root() const { return m_root.get(); }

    // The item or object named name anywhere in the view, searching child items as well as QObject
    // children; below scope when given. Null when there is none.
    [[nodiscard]] QObject *Find(const QString &name, QObject *scope = nullptr) const;
    // The property of the named object; fails the test when the object is missing.
    [[nodiscard]] QVariant Read(const QString &name, const char *property) const;

    // Moves the pointer over the centre of the named item (or off the window with an empty name).
    void HoverOver(const QString &name);

    // Lets pending layout and rendering happen.
    void Settle();

    // Moves the animation clock on: Qt Quick animations in the view advance only through this, so a
    // test sees the same frames on every machine and never waits.
    void AdvanceAnimations(int milliseconds);

    // Renders the window into build/screenshots/<fileName> once its transitions have finished, checks it
    // as SaveScreenshot does and returns the path.
    QString Screenshot(const QString &fileName, const QStringList &depictions = {});

private:
    class SteppedAnimationDriver : public QAnimationDriver
    {
    public:
        void Step(qint64 milliseconds);
        [[nodiscard]] qint64 elapsed() const override { return m_elapsed; }

    private:
        qint64 m_elapsed = 0;
    };

    // Builds what a view loads asynchronously a few milliseconds at a time from the event loop, between
    // other events, as the application's windows do.
    class QueuedIncubation : public QObject, public QQmlIncubationController
    {
    protected:
        void incubatingObjectCountChanged(int count) override;

    private:
        void Incubate();

        bool m_queued = false;
    };

    void Show(std::unique_ptr<QObject> created);

    SteppedAnimationDriver m_clock;
    QueuedIncubation m_incubation; // outlives the engine, which holds it
    // Runs for the harness's life: with no animation running Qt stops the driver and measures the next
    // start against the wall clock, which would make steps jump.
    QVariantAnimation m_keepClockRunning;
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_root;
    std::unique_ptr<QQuickWindow> m_ownWindow; // when the root is an item
    QQuickWindow *m_window = nullptr;
};

} // namespace vellix::testing
