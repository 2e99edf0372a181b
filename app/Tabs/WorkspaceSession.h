#pragma once

#include "app/Reader/Session.h"

#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <span>

namespace lumivelle::reader {

class PdfTabViewModel;

// Turns the reader's open tabs into the stored session and a stored session back into open tabs. The
// reader owns the tabs and decides how a file opens; these functions only read and set their views.
namespace WorkspaceSession {

// Opens one stored file without prompting, asking for the given 1-based page; null when it did not
// open (a failure other than a password is reported by the opener). The tab stays owned by the reader.
using TabOpener = std::function<QCoro::Task<PdfTabViewModel *>(QString path, int page)>;

// The stored form of a tab: its path (the user's file, not a working copy), current page, zoom, fit
// mode, view rotation and pin.
[[nodiscard]] SessionTab Capture(const PdfTabViewModel &tab);
// The stored form of the tab strip; Selected is the position of selected in tabs, 0 when it is null or
// not among them.
[[nodiscard]] Session Capture(std::span<PdfTabViewModel *const> tabs, const PdfTabViewModel *selected);

// Gives a freshly opened tab its stored view: the rotation, the pin, the fitted zoom of the stored fit
// mode (the stored zoom only when the mode is None, so a fitted tab suits the current window), then the
// stored page, clamped to the document.
void ApplyView(PdfTabViewModel &tab, const SessionTab &stored);

// Reopens the stored tabs one after another, in order: a tab whose file no longer exists is skipped
// without a message, a tab that does not open is passed over, and every opened tab gets its stored view.
// Returns the opened tab whose stored position is session.Selected, or null when that one did not open
// (or was closed meanwhile); the caller selects it. UI thread.
[[nodiscard]] QCoro::Task<QPointer<PdfTabViewModel>> RestoreTabsAsync(Session session, TabOpener open);

} // namespace WorkspaceSession

} // namespace lumivelle::reader
