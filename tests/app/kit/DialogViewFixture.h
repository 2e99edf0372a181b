#pragma once

#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/app/kit/StringTables.h"
#include "tests/ui/QmlHarness.h"
#include "tests/ui/theming/ThemeFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vellix::testing {

// A dialog view of the application loaded in the QML harness over a real model: the string tables and
// themes as start-up prepares them, the Light theme to begin with, real pointer and key input, and
// screenshots in every theme for a person to look at (the 2x runs repeat them at twice the scale).
class DialogViewFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { vellix::testing::AddStringTables(); }

    // The view goes first: the models a test keeps are destroyed before the harness is.
    void TearDown() override { m_view.Unload(); }

    void ApplyTheme(quorin::core::settings::ThemePreference theme) { m_theme.Apply(theme); }

    // Shows the view at url with model as its viewModel and lets it lay out; the view is unloaded when the
    // model is destroyed.
    void LoadView(const QUrl &url, QObject *model)
    {
        m_view.Load(url, {{QStringLiteral("viewModel"), QVariant::fromValue(model)}});
        // A model kept by the test body goes before TearDown: the view goes with it, before its bindings
        // can read a model that is no longer there.
        QObject::connect(model, &QObject::destroyed, m_view.Window(), [this] { m_view.Unload(); });
        m_view.Settle();
    }

    [[nodiscard]] QQuickItem *Item(const QString &name) const { return qobject_cast<QQuickItem *>(m_view.Find(name)); }
    [[nodiscard]] bool Visible(const QString &name) const { return m_view.Read(name, "visible").toBool(); }

    // A left click on the centre of the named item.
    void Click(const QString &name)
    {
        QQuickItem *item = Item(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_view.Window(), Qt::LeftButton, {}, centre.toPoint());
        m_view.Settle();
    }

    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(m_view.Window(), key, modifiers);
        m_view.Settle();
    }

    // Types text into the item that has the focus, one key at a time (QTest types into a QWindow so).
    void Type(const QString &text)
    {
        for (const QChar c : text) {
            QTest::keyClick(m_view.Window(), c.toLatin1());
        }
        m_view.Settle();
    }

    // Saves the view as "<stem>-<theme>-<scale>x.png" in the Light, Dark and High contrast themes, checks
    // that each picture is the window at its device pixel ratio, and goes back to Light.
    void Screenshots(const QString &stem)
    {
        using quorin::core::settings::ThemePreference;
        const QString scale = QStringLiteral("%1x").arg(qRound(m_view.Window()->devicePixelRatio()));
        for (const auto &[theme, name] : screenshotThemes) {
            ApplyTheme(theme);
            m_view.Settle();
            const QImage shot(
                m_view.Screenshot(QStringLiteral("%1-%2-%3.png").arg(stem, QString::fromLatin1(name), scale)));
            EXPECT_EQ(shot.width(), qRound(m_view.Window()->width() * m_view.Window()->effectiveDevicePixelRatio()));
        }
        ApplyTheme(ThemePreference::Light);
    }

    // Runs the screenshot test that testFilter names again on a screen of twice the density and checks that
    // its Light picture of stem is width device pixels wide. Skipped where the view already shows at 2x.
    void ExpectTwiceScaleScreenshots(const QString &testFilter, const QString &stem, int width)
    {
        if (m_view.Window() != nullptr && m_view.Window()->effectiveDevicePixelRatio() > 1.5) {
            GTEST_SKIP() << "already the 2x run";
        }
        const ProgramResult run = RunOnTwiceScaleScreen(testFilter);
        ASSERT_EQ(run.ExitCode, 0) << run.Output.toStdString();
        const QImage light(
            QDir(BinaryFolder()).absoluteFilePath(QStringLiteral("../screenshots/%1-light-2x@2x.png").arg(stem)));
        EXPECT_EQ(light.width(), width);
    }

    // Checks that one window, over model, went to the dialog service, and that it was deleted before the
    // task that showed it ended.
    static void ExpectShownOnceThenDeleted(const ScriptedDialogService &dialogs, const QObject *model)
    {
        ASSERT_EQ(dialogs.ShownDialogs.size(), 1u);
        EXPECT_EQ(dialogs.ShownViewModels.front(), model);
        // Gone once the task has ended, so a model the caller drops then is never seen gone by the window.
        EXPECT_TRUE(dialogs.ShownDialogs.front().isNull());
    }

    CurrentTheme m_theme;
    QmlHarness m_view;
};

} // namespace vellix::testing
