#pragma once

#include <QPointer>

namespace lumivelle::organizer {

class OrganizerPageViewModel;

// Holds the organizer's thumbnail pass back for its lifetime, so that a write or a start-over is not
// queued behind thumbnail renders at the worker. The pass goes on when the last pause ends.
class ThumbnailPause
{
public:
    explicit ThumbnailPause(OrganizerPageViewModel &page);
    ~ThumbnailPause();
    ThumbnailPause(const ThumbnailPause &) = delete;
    ThumbnailPause &operator=(const ThumbnailPause &) = delete;

private:
    QPointer<OrganizerPageViewModel> m_page;
};

} // namespace lumivelle::organizer
