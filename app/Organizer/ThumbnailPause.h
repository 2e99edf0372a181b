#pragma once

#include <QPointer>

namespace lumivelle::organizer {

class OrganizerPageViewModel;

// Holds the organizer's thumbnail pass back for its lifetime, so that a write or a start-over is not
// queued behind thumbnail renders at the worker: a pass stops before its next render, and the end of the
// last pause starts a new pass when one stopped.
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
