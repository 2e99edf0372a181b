/*
 * Shows a QML view in a window and gives tests control over everything that normally happens by
 * itself: asynchronous creation, the animation clock and the event queue. Load and LoadText both
 * end in Show, which sets the window that finding, hovering and Screenshot rely on, so a view must
 * be loaded before those are used. The free functions save pictures of any window, with or without
 * a check of their content. Others start this same test program again as a child process, on a
 * differently scaled screen or under Xvfb with OpenGL.
 */
#include "tests/ui/QmlHarness.h"

#include "tests/support/TestSupport.h"
#include "tests/ui/ScreenshotCheck.h"
#include "ui/QmlEngineSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace vellix::testing {

namespace {

// Searches below scope, not scope itself. It walks the visual children depth first, because an
// item's visual parent need not be its QObject parent, as with delegates. With duplicate names the
// first match in that walk wins, even over a shallower one in a later branch.
QObject *FindIn(QObject *scope, const QString &name)
{
    if (scope == nullptr) {
        return nullptr;
    }
    if (auto *item = qobject_cast<QQuickItem *>(scope)) {
        for (QQuickItem *child : item->childItems()) {
            if (child->objectName() == name) {
                return child;
            }
            if (QObject *found = FindIn(child, name)) {
                return found;
            }
        }
    }
    // Reaches objects that are not items, or that hang only in the QObject tree.
    return scope->findChild<QObject *>(name);
}

} // namespace

QmlHarness::QmlHarness()
{
    // Qt wants the graphics API chosen before the first window is constructed.
    UseTestGraphicsApi();
    quorin::ui::ConfigureQmlEngine(m_engine);
    m_engine.setIncubationController(&m_incubation);
}

// The engine calls this whenever the number of unfinished objects changes. The flag keeps at most
// one call in the queue, however many changes arrive.
void QmlHarness::QueuedIncubation::incubatingObjectCountChanged(int count)
{
    if (count > 0 && !m_queued) {
        m_queued = true;
        QMetaObject::invokeMethod(this, &QueuedIncubation::Incubate, Qt::QueuedConnection);
    }
}

void QmlHarness::QueuedIncubation::Incubate()
{
    // Cleared before incubating, so that a follow-up call can be queued from inside or after the
    // slice; otherwise creation would stop here.
    m_queued = false;
    incubateFor(5);
    // An object that needs more than the 5 ms leaves the count unchanged and causes no new notice,
    // so the count is passed on by hand until it reaches 0.
    incubatingObjectCountChanged(incubatingObjectCount());
}

QmlHarness::~QmlHarness()
{
    // The view goes before the window it is shown in, and the clock is uninstalled only when
    // nothing is left that animates.
    m_keepClockRunning.stop();
    m_root.reset();
    m_ownWindow.reset();
    m_clock.uninstall();
}

void QmlHarness::SteppedAnimationDriver::Step(qint64 milliseconds)
{
    // Time moves first, because advance() makes the running animations look at the driver's clock.
    m_elapsed += milliseconds;
    advance();
}

void QmlHarness::AdvanceAnimations(int milliseconds)
{
    // Animations start from a queued call, so the queue runs before the first frame and after each one;
    // a frame comes every 16 ms, as a display would give it.
    Settle();
    // The last step is the remainder: 40 ms run as 16, 16 and 8.
    for (int done = 0; done < milliseconds; done += 16) {
        m_clock.Step(qMin(16, milliseconds - done));
        QCoreApplication::processEvents();
    }
    Settle();
}

void QmlHarness::Load(const QUrl &url, const QVariantMap &initialProperties)
{
    // The checks below expect a component that is ready at once, as one from a local URL is. A
    // failed ASSERT leaves only this function, and the calling test goes on.
    QQmlComponent component(&m_engine, url);
    // Qt 6.4 crashes when asked to create from a component that failed to load, so the errors are
    // reported first.
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> created(component.createWithInitialProperties(initialProperties));
    ASSERT_TRUE(created) << component.errorString().toStdString();
    Show(std::move(created));
}

void QmlHarness::LoadText(const QByteArray &qml, const QUrl &base)
{
    QQmlComponent component(&m_engine);
    // The base is what relative imports and file names in the text are resolved against.
    component.setData(qml, base);
    std::unique_ptr<QObject> created(component.create());
    ASSERT_TRUE(created) << component.errorString().toStdString();
    Show(std::move(created));
}

// Leaves the engine and the clock as they are, so another view can be loaded afterwards. The
// window pointer owns nothing and is cleared so that it does not dangle.
void QmlHarness::Unload()
{
    m_root.reset();
    m_ownWindow.reset();
    m_window = nullptr;
}

void QmlHarness::Show(std::unique_ptr<QObject> created)
{
    m_root = std::move(created);
    if (auto *window = qobject_cast<QQuickWindow *>(m_root.get())) {
        m_window = window;
    } else {
        auto *item = qobject_cast<QQuickItem *>(m_root.get());
        ASSERT_NE(item, nullptr) << "the view's root is neither an item nor a window";
        m_ownWindow = std::make_unique<QQuickWindow>();
        m_window = m_ownWindow.get();
        // Only the visual parent is set; m_root still owns the item.
        item->setParentItem(m_window->contentItem());
        // The window follows the view's implicit size, which settles only after layout.
        const auto fit = [this, item] {
            // Sizes are rounded up and never fall below one pixel: 200.4 becomes 201, and a view
            // without implicit size still gets a window.
            m_window->resize(qMax(1, qCeil(item->implicitWidth())), qMax(1, qCeil(item->implicitHeight())));
            item->setSize(m_window->size());
        };
        QObject::connect(item, &QQuickItem::implicitWidthChanged, m_window, fit);
        QObject::connect(item, &QQuickItem::implicitHeightChanged, m_window, fit);
        // Called once by hand, as an implicit size that is already final sends no change.
        fit();
    }
    m_window->show();
    // Installed after the window exists, so that it replaces the render loop's own driver.
    m_clock.install();
    // Loops without end, so that the installed driver always has a running animation, even while
    // the view itself is still.
    m_keepClockRunning.setStartValue(0);
    m_keepClockRunning.setEndValue(1);
    m_keepClockRunning.setDuration(1000);
    m_keepClockRunning.setLoopCount(-1);
    m_keepClockRunning.start();
    Settle();
}

QObject *QmlHarness::Find(const QString &name, QObject *scope) const
{
    // A root that is a window is not part of its own content item's tree, so it is compared here.
    if (scope == nullptr && m_root && m_root->objectName() == name) {
        return m_root.get();
    }
    QObject *root = scope != nullptr ? scope : (m_ownWindow ? m_root.get() : m_window->contentItem());
    if (root != nullptr && root->objectName() == name) {
        return root;
    }
    return FindIn(root, name);
}

QVariant QmlHarness::Read(const QString &name, const char *property) const
{
    const QObject *object = Find(name);
    EXPECT_NE(object, nullptr) << "no object named " << name.toStdString();
    // A missing object fails the test but does not end it; the caller gets an invalid QVariant.
    return object != nullptr ? object->property(property) : QVariant();
}

void QmlHarness::HoverOver(const QString &name)
{
    // An empty name moves the pointer to a place outside the window, which ends any hover.
    QPointF at(-10, -10);
    if (!name.isEmpty()) {
        auto *item = qobject_cast<QQuickItem *>(Find(name));
        ASSERT_NE(item, nullptr) << "no item named " << name.toStdString();
        // The middle of the item in window coordinates; an item of 80 by 20 is hit at its own
        // point (40, 10).
        at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    }
    QMouseEvent move(QEvent::MouseMove, at, at, m_window->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window, &move);
    Settle();
}

void QmlHarness::Settle()
{
    // Polishing and layout are posted work; a few passes of the queue let them finish.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        // Flushed explicitly, because processEvents called outside an event loop leaves objects
        // given to deleteLater waiting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

namespace {

// The image is kept beside the path, so that checks work on the very picture that was saved.
struct SavedPicture {
    QString Path;
    QImage Image;
};

SavedPicture Save(QQuickWindow &window, const QString &fileName)
{
    const QString folder = QDir(BinaryFolder()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(folder);
    // A run on a high-density screen (see RunOnTwiceScaleScreen) keeps its pictures apart.
    QString name = fileName;
    const QSGRendererInterface *renderer = window.rendererInterface();
    if (renderer != nullptr && renderer->graphicsApi() == QSGRendererInterface::OpenGL) {
        name.insert(name.lastIndexOf(QLatin1Char('.')), QStringLiteral("-gl"));
    }
    if (window.effectiveDevicePixelRatio() > 1.5) {
        name.insert(name.lastIndexOf(QLatin1Char('.')), QStringLiteral("@2x"));
    }
    const QString path = QDir::cleanPath(QDir(folder).absoluteFilePath(name));
    const QImage image = window.grabWindow();
    EXPECT_FALSE(image.isNull());
    // Written whole and then renamed: the same picture may be read meanwhile by a test that runs this one
    // again at twice the scale.
    QSaveFile file(path);
    // Evaluated from left to right: commit is reached only after the whole picture was written, so
    // a failure leaves an older file untouched.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit()) << path.toStdString();
    return {path, image};
}

} // namespace

QString SaveScreenshot(QQuickWindow &window, const QString &fileName, const QStringList &depictions)
{
    // Saved before it is checked, so a picture that fails the check can still be looked at.
    const SavedPicture saved = Save(window, fileName);
    ExpectSeenAsAUserWould(window, saved.Image, QFileInfo(saved.Path).fileName(), depictions);
    return saved.Path;
}

QString SavePicture(QQuickWindow &window, const QString &fileName)
{
    return Save(window, fileName).Path;
}

QString SaveSettledScreenshot(QQuickWindow &window, const QString &fileName)
{
    // The longest transition of the styles is 120 ms; animations run on the real clock here.
    QTest::qWait(250);
    return SaveScreenshot(window, fileName);
}

ProgramResult RunOnTwiceScaleScreen(const QString &testFilter)
{
    return RunOnScreen(QStringLiteral(VELLIX_SOURCE_DIR "/tests/ui/hidpi-screen.json"), testFilter);
}

// Gives nullopt when the tools are not installed, so that the caller can tell this from a failed
// run.
std::optional<ProgramResult> RunUnderXvfbWithOpenGL(const QString &testFilter, int scale)
{
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        return std::nullopt;
    }
    // The screen grows with the scale, 2732 by 1536 at 2, so the logical size stays 1366 by 768.
    // The variables are set through env and hence reach the child only, where UseTestGraphicsApi
    // reads the graphics choice.
    return RunProgram(xvfbRun,
        {QStringLiteral("--auto-servernum"),
            QStringLiteral("--server-args=-screen 0 %1x%2x24 -nolisten tcp").arg(1366 * scale).arg(768 * scale),
            QStringLiteral("env"), QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("VELLIX_TEST_GRAPHICS=opengl"),
            QStringLiteral("QT_SCALE_FACTOR=%1").arg(scale), QCoreApplication::applicationFilePath(),
            QStringLiteral("--gtest_filter=") + testFilter});
}

// Software rendering is the default, so that tests run without a GPU; only the exact value
// "opengl" changes it.
void UseTestGraphicsApi()
{
    QQuickWindow::setGraphicsApi(qEnvironmentVariable("VELLIX_TEST_GRAPHICS") == QLatin1String("opengl")
            ? QSGRendererInterface::OpenGL
            : QSGRendererInterface::Software);
}

ProgramResult RunOnScreen(const QString &screenConfig, const QString &testFilter)
{
    return RunProgram(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=") + testFilter, QStringLiteral("-platform"),
            QStringLiteral("offscreen:configfile=") + screenConfig});
}

QString QmlHarness::Screenshot(const QString &fileName, const QStringList &depictions)
{
    AdvanceAnimations(1000); // transitions finish before the picture is taken
    return SaveScreenshot(*m_window, fileName, depictions);
}

} // namespace vellix::testing
