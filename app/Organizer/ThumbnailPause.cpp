#include "app/Organizer/ThumbnailPause.h"

#include "app/Organizer/OrganizerPageViewModel.h"
#include "ui/SafetyNet.h"

#include <utility>

namespace lumivelle::organizer {

ThumbnailPause::ThumbnailPause(OrganizerPageViewModel &page)
    : m_page(&page)
{
    ++page.m_thumbnailPauses;
}

ThumbnailPause::~ThumbnailPause()
{
    if (!m_page || --m_page->m_thumbnailPauses > 0 || !std::exchange(m_page->m_thumbnailsDeferred, false)) {
        return;
    }
    // Later, from the event loop: the new pass must not start inside the end of the task that paused it.
    QMetaObject::invokeMethod(
        m_page,
        [page = m_page] {
            quorin::ui::StartAndReport(page->RenderThumbnailsAsync(), QStringLiteral("rendering organizer thumbnails"));
        },
        Qt::QueuedConnection);
}

} // namespace lumivelle::organizer
