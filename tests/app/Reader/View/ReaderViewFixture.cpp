/*
 * Drives the reader page of the real application through synthetic mouse input. SetUp must have
 * found the page view model before files are opened or the page is loaded, and Load must run
 * before anything that needs the window or its items. Items are looked up by name, turned into
 * scene points and clicked or dragged. Loading, pressing and dragging each end in Settle, so a
 * test can check the result directly.
 */
#include "tests/app/Reader/View/ReaderViewFixture.h"

#include "app/Tabs/TabsController.h"
#include "tests/support/RunUntil.h"
#include "ui/shell/ShellCommand.h"

#include <QQuickWindow>
#include <QShortcut>
#include <QTest>

namespace vellix::testing {

namespace {

const QUrl viewUrl(QStringLiteral("qrc:/Lumivelle/Reader/ReaderPageView.qml"));

// Gives window the keys of the shell's commands, as the main window binds them around its page.
void BindCommandKeys(const quorin::ui::shell::ShellViewModel &shell, QWindow *window)
{
    for (quorin::ui::shell::ShellCommand *command : shell.Commands()) {
        for (const QKeySequence &keys : command->KeyBindings()) {
            // The window owns the shortcut, and command as the connection's context ends the
            // connection if the command is destroyed first.
            QObject::connect(new QShortcut(keys, window), &QShortcut::activated, command,
                [command] { (void)command->TryExecute(); });
        }
    }
}

} // namespace

ReaderViewFixture::ReaderViewFixture(quorin::pdfengine::worker::PdfWorkerStarter starter)
    : m_app(std::move(starter))
{ }

void ReaderViewFixture::SetUp()
{
    LoadApplicationStrings();
    m_reader = m_app.PageOf<lumivelle::ReaderPageViewModel>();
    ASSERT_NE(m_reader, nullptr);
}

void ReaderViewFixture::ApplyTheme(quorin::core::settings::ThemePreference theme)
{
    m_theme.Apply(theme);
}

void ReaderViewFixture::OpenFiles(const QStringList &paths)
{
    ASSERT_TRUE(AwaitInTest(m_reader->TabsFeature()->OpenFilesAsync(paths)));
}

void ReaderViewFixture::Open(const QStringList &names)
{
    QStringList paths;
    for (const QString &name : names) {
        paths.append(m_app.Pdf(name));
    }
    OpenFiles(paths);
}

void ReaderViewFixture::Load()
{
    m_view.Load(viewUrl, {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(m_reader)}});
    BindCommandKeys(*m_app.Shell, m_view.Window());
    Settle();
}

void ReaderViewFixture::LoadTall()
{
    Load();
    const QSize tall(1100, 1400);
    m_view.Window()->resize(tall);
    qobject_cast<QQuickItem *>(m_view.Root())->setSize(tall);
    // Load settled the page at its first size, so the new size needs its own pass.
    Settle();
}

void ReaderViewFixture::Settle()
{
    // Posted work runs first, so that a transition it starts is then carried forward before the
    // frame is drawn.
    m_view.Settle();
    m_view.AdvanceAnimations(300); // menus open and close with a transition
    (void)m_view.Window()->grabWindow();
}

QQuickItem *ReaderViewFixture::Item(const QString &name) const
{
    auto *item = qobject_cast<QQuickItem *>(m_view.Find(name));
    // A missing item fails the test but still returns null, so callers must be ready for it.
    EXPECT_NE(item, nullptr) << name.toStdString();
    return item;
}

QQuickItem *ReaderViewFixture::Within(const QString &name, QQuickItem *scope) const
{
    auto *item = qobject_cast<QQuickItem *>(m_view.Find(name, scope));
    EXPECT_NE(item, nullptr) << name.toStdString();
    return item;
}

QPoint ReaderViewFixture::Centre(const QQuickItem *item)
{
    return item->mapToScene(item->boundingRect().center()).toPoint();
}

void ReaderViewFixture::Press(QQuickItem *item, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // Stops before Centre would dereference a null item; the calling test itself carries on.
    ASSERT_NE(item, nullptr);
    QTest::mousePress(m_view.Window(), button, modifiers, Centre(item));
    QTest::mouseRelease(m_view.Window(), button, modifiers, Centre(item));
    Settle();
}

void ReaderViewFixture::Drag(QPoint from, QPoint to, bool release, int steps)
{
    QQuickWindow *window = m_view.Window();
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    for (int step = 1; step <= steps; ++step) {
        // Multiplying before dividing keeps rounding from adding up, and the last step lands
        // exactly on to: 0 to 100 in 6 steps gives 17, 33, 50, 67, 83, 100.
        QTest::mouseMove(window, from + (to - from) * step / steps);
    }
    // Without release the button stays down, which lets a test look at the page in mid-drag.
    if (release) {
        QTest::mouseRelease(window, Qt::LeftButton, {}, to);
    }
    Settle();
}

} // namespace vellix::testing
