/*
 * Converts between open tabs and the stored session. Capture reads each tab's view in strip order
 * and records the selected position. RestoreTabsAsync opens the files one at a time through the
 * supplied opener, passes each opened tab to ApplyView, and hands back the one to select without
 * selecting it itself.
 */
#include "app/Tabs/WorkspaceSession.h"

#include "app/Reader/PdfTabViewModel.h"

#include <QFileInfo>

#include <algorithm>

namespace lumivelle::reader::WorkspaceSession {

SessionTab Capture(const PdfTabViewModel &tab)
{
    return SessionTab {tab.Path(), tab.CurrentPage(), tab.Zoom(), tab.FitMode(), tab.Rotation(), tab.IsPinned()};
}

Session Capture(std::span<PdfTabViewModel *const> tabs, const PdfTabViewModel *selected)
{
    Session session;
    for (const PdfTabViewModel *tab : tabs) {
        session.Tabs.push_back(Capture(*tab));
    }
    const auto found = std::find(tabs.begin(), tabs.end(), selected);
    // For three tabs with the last selected, this stores 2.
    session.Selected = selected && found != tabs.end() ? static_cast<int>(found - tabs.begin()) : 0;
    return session;
}

void ApplyView(PdfTabViewModel &tab, const SessionTab &stored)
{
    if (stored.Rotation != 0) {
        tab.Rotate(stored.Rotation);
    }
    tab.SetIsPinned(stored.Pinned);
    if (stored.Fit != FitMode::None) {
        // The rotation is already set here, so FitZoom is asked of the turned tab.
        tab.ApplyZoom(tab.FitZoom(stored.Fit), stored.Fit);
    } else {
        tab.ApplyZoom(stored.Zoom, FitMode::None);
    }
    tab.GoToPage(stored.Page);
}

QCoro::Task<QPointer<PdfTabViewModel>> RestoreTabsAsync(Session session, TabOpener open)
{
    QPointer<PdfTabViewModel> selected;
    for (std::size_t i = 0; i < session.Tabs.size(); ++i) {
        // session is a by-value parameter kept in the coroutine frame, so this reference survives
        // the co_await.
        const SessionTab &stored = session.Tabs[i];
        if (!QFileInfo(stored.Path).isFile()) {
            continue;
        }
        // The tab belongs to the reader, which may close it while a later file opens.
        const QPointer<PdfTabViewModel> tab = co_await open(stored.Path, stored.Page);
        if (!tab) {
            continue;
        }
        ApplyView(*tab, stored);
        // i counts skipped entries too, so Selected keeps matching its stored position.
        if (static_cast<int>(i) == session.Selected) {
            selected = tab;
        }
    }
    co_return selected;
}

} // namespace lumivelle::reader::WorkspaceSession
