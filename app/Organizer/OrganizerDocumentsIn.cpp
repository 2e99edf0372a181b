// Bringing documents into the organizer: the picker, dropped files, hand-overs from other pages,
// opening a source with its password prompts, interleaving, and the thumbnails of the cards.
#include "app/Organizer/OrganizerPageViewModel.h"

namespace lumivelle::organizer {

QCoro::Task<> OrganizerPageViewModel::AddFilesAsync()
{
    co_return;
}

QCoro::Task<bool> OrganizerPageViewModel::AddFilesAsync(
    QStringList files, bool navigate, std::optional<QStringList> names)
{
    Q_UNUSED(files);
    Q_UNUSED(navigate);
    Q_UNUSED(names);
    co_return false;
}

QCoro::Task<SourcePointer> OrganizerPageViewModel::OpenSourceAsync(QString path, std::optional<QString> name)
{
    Q_UNUSED(path);
    Q_UNUSED(name);
    co_return SourcePointer();
}

QCoro::Task<> OrganizerPageViewModel::InterleaveAsync()
{
    co_return;
}

QCoro::Task<> OrganizerPageViewModel::InterleaveWithAsync(QString path)
{
    Q_UNUSED(path);
    co_return;
}

QCoro::Task<> OrganizerPageViewModel::RenderThumbnailsAsync()
{
    co_return;
}

} // namespace lumivelle::organizer
