#include "app/Organizer/ThumbnailPause.h"

#include "app/Organizer/OrganizerPageViewModel.h"

namespace lumivelle::organizer {

ThumbnailPause::ThumbnailPause(OrganizerPageViewModel &page)
    : m_page(&page)
{
    ++page.m_thumbnailPauses;
}

ThumbnailPause::~ThumbnailPause()
{
    if (m_page && --m_page->m_thumbnailPauses == 0) {
        // Later, from the event loop: the pass must not resume inside the end of the task that paused it.
        QMetaObject::invokeMethod(
            m_page, [page = m_page] { Q_EMIT page->ThumbnailsResumed(); }, Qt::QueuedConnection);
    }
}

} // namespace lumivelle::organizer
