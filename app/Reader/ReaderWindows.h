#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>
#include <vector>

class QQmlEngine;
class QQuickWindow;
namespace quorin::ui::shell {
class SecondaryWindow;
}

namespace lumivelle {

class ReaderPageViewModel;

// The windows of tabs moved out of a reader: for each secondary reader a watched reader announces, a
// window of its own that shows the reader view over it. The window asks its reader before it closes
// (its tabs close, or it stays open with those the user kept), and then goes together with its
// reader. Secondary readers are watched too, so a tab can move on from one of these windows. UI thread.
class ReaderWindows : public QObject
{
    Q_OBJECT

public:
    // view is the reader view's layout, built with the secondary reader as its required property
    // "viewModel". The engine must outlive this object.
    ReaderWindows(QQmlEngine &engine, QUrl view, QObject *parent = nullptr);
    ~ReaderWindows() override;

    // Opens a window whenever reader moves a tab out; reader must outlive its windows or close them.
    void Watch(ReaderPageViewModel &reader);
    [[nodiscard]] const std::vector<std::unique_ptr<quorin::ui::shell::SecondaryWindow>> &Windows() const
    {
        return m_windows;
    }

private:
    void Open(ReaderPageViewModel *reader);
    // The window's title names its reader's selected document and follows it.
    static void NameAfterDocument(QQuickWindow *window, ReaderPageViewModel *reader);
    void Forget(quorin::ui::shell::SecondaryWindow *window, QPointer<ReaderPageViewModel> reader);

    QQmlEngine &m_engine;
    QUrl m_view;
    std::vector<std::unique_ptr<quorin::ui::shell::SecondaryWindow>> m_windows;
};

} // namespace lumivelle
