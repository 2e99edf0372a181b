/*
 * Gives each secondary reader a window of its own and keeps that window until it is hidden. A
 * reader passed to Watch announces a secondary reader, Open builds the view and the window around
 * it and then watches the new reader as well, so the chain can go on from there. Hiding the window
 * leads to Forget, which takes it out of the shared list and disposes of window and reader
 * together.
 */
#include "app/Reader/ReaderWindows.h"

#include "app/Reader/ReaderPageViewModel.h"
#include "app/Tabs/TabsController.h"
#include "platform/core/Errors.h"
#include "platform/core/ProductInfo.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/shell/SecondaryWindow.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace lumivelle {

ReaderWindows::ReaderWindows(QQmlEngine &engine, QUrl view, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_view(std::move(view))
{ }

// Defined here because the header only declares SecondaryWindow, and destroying the unique_ptrs
// needs the complete type.
ReaderWindows::~ReaderWindows() = default;

void ReaderWindows::Watch(ReaderPageViewModel &reader)
{
    connect(&reader, &ReaderPageViewModel::NewWindowRequested, this,
        [this](ReaderPageViewModel *secondary) { Open(secondary); });
}

void ReaderWindows::Open(ReaderPageViewModel *reader)
{
    QPointer<ReaderPageViewModel> guarded(reader);
    QQmlComponent component(&m_engine, m_view);
    // Owns the view until a window takes it over, so a throw on the way destroys it.
    std::unique_ptr<QObject> built(
        component.createWithInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(reader)}}));
    auto *content = qobject_cast<QQuickItem *>(built.get());
    if (content == nullptr) {
        throw quorin::core::InvalidOperationException(
            QStringLiteral("The reader view could not be built: %1").arg(component.errorString()));
    }
    std::unique_ptr<quorin::ui::shell::SecondaryWindow> window
        = quorin::ui::shell::SecondaryWindow::Create(m_engine, &reader->Context(), content, reader);
    // The window's content item owns the view from here.
    content->setParent(window->Window()->contentItem());
    built.release();
    // A reader that is already gone has nothing to ask, so the window may close.
    window->SetCanCloseAsync([guarded]() -> QCoro::Task<bool> {
        co_return !guarded || co_await guarded->TabsFeature()->CloseWindowAsync();
    });
    // Moving the unique_ptr into the list leaves the window at the same address, so this pointer
    // stays valid and later serves Forget as the key.
    quorin::ui::shell::SecondaryWindow *opened = window.get();
    NameAfterDocument(opened->Window(), reader);
    connect(window->Window(), &QWindow::visibleChanged, this, [this, opened, guarded](bool visible) {
        if (!visible) {
            Forget(opened, guarded);
        }
    });
    Watch(*reader);
    m_windows.push_back(std::move(window));
    opened->Window()->show();
}

void ReaderWindows::NameAfterDocument(QQuickWindow *window, ReaderPageViewModel *reader)
{
    const auto rename = [window, reader] {
        const QString product = reader->Context().Product().DisplayName;
        const QString document = reader->DocumentTitle();
        window->setTitle(document.isEmpty() ? product : document + QStringLiteral(" \u2013 ") + product);
    };
    rename();
    // With window as the context object the connection ends with it, so rename never uses a
    // destroyed window.
    connect(reader, &ReaderPageViewModel::DocumentTitleChanged, window, rename);
}

void ReaderWindows::Forget(quorin::ui::shell::SecondaryWindow *window, QPointer<ReaderPageViewModel> reader)
{
    const auto found = std::find_if(
        m_windows.begin(), m_windows.end(), [window](const auto &candidate) { return candidate.get() == window; });
    if (found == m_windows.end()) {
        return;
    }
    // Released after the close event that hid it has been handled.
    found->release()->deleteLater();
    // The entry was emptied by release, so erasing it does not delete the window a second time.
    m_windows.erase(found);
    if (reader) {
        reader->deleteLater();
    }
}

} // namespace lumivelle
