#pragma once

#include "app/Reader/ReaderPageViewModel.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/Reader/ReaderTabs.h"
#include "tests/ui/QmlHarness.h"
#include "tests/ui/theming/ThemeFixture.h"

#include <QPoint>
#include <QQuickItem>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace vellix::testing {

// The reader page loaded over the real reader of the application, whose documents are opened by the
// worker that starter starts; for tests that drive the page with real pointer and key events. Its window
// has the keys of the application's commands, as the main window has.
class ReaderViewFixture : public ::testing::Test
{
protected:
    explicit ReaderViewFixture(quorin::pdfengine::worker::PdfWorkerStarter starter
        = quorin::pdfengine::worker::PdfWorkerStarters::InProcess());

    void SetUp() override;

    void ApplyTheme(quorin::core::settings::ThemePreference theme);
    // Opens the files, written into the test's folder, in the reader.
    void OpenFiles(const QStringList &paths);
    void Open(const QStringList &names);
    void Load();
    // Loads the page in a window tall enough to show every thumbnail of a short document.
    void LoadTall();
    // Lets posted work, layout and transitions happen, and draws a frame.
    void Settle();

    [[nodiscard]] QQuickItem *Item(const QString &name) const;
    [[nodiscard]] QQuickItem *Within(const QString &name, QQuickItem *scope) const;
    [[nodiscard]] static QPoint Centre(const QQuickItem *item);
    // Presses and releases button over the item's centre.
    void Press(QQuickItem *item, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {});
    // Presses at from and moves the pointer to to in steps, as a hand would; releases there when asked.
    void Drag(QPoint from, QPoint to, bool release = true, int steps = 6);

    CurrentTheme m_theme {QStringLiteral("#2F6FEB")};
    AppTestContext m_app;
    lumivelle::ReaderPageViewModel *m_reader = nullptr;
    QmlHarness m_view;
};

} // namespace vellix::testing
