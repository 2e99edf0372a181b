// The organizer's ways out: writing cards as a new PDF, Save as, Extract, Split, page edits through an
// intermediate document, and starting over.
#include "app/Organizer/OrganizerPageViewModel.h"

namespace lumivelle::organizer {

QCoro::Task<std::optional<QString>> OrganizerPageViewModel::WriteAsync(
    std::vector<PagePointer> pages, QString path, bool overwriteAllowed)
{
    Q_UNUSED(pages);
    Q_UNUSED(overwriteAllowed);
    co_return path;
}

QCoro::Task<> OrganizerPageViewModel::SaveAsAsync()
{
    co_return;
}

QCoro::Task<> OrganizerPageViewModel::ExtractSelectedAsync()
{
    co_return;
}

QCoro::Task<> OrganizerPageViewModel::SplitAsync()
{
    co_return;
}

QCoro::Task<QStringList> OrganizerPageViewModel::SplitToAsync(QString folder, std::vector<Group> groups)
{
    Q_UNUSED(folder);
    Q_UNUSED(groups);
    co_return QStringList();
}

QCoro::Task<bool> OrganizerPageViewModel::ApplyEditAsync()
{
    co_return false;
}

QCoro::Task<> OrganizerPageViewModel::ClearAsync()
{
    co_return;
}

QString OrganizerPageViewModel::SaveAsName() const
{
    return {};
}

QString OrganizerPageViewModel::ExtractName() const
{
    return {};
}

QString OrganizerPageViewModel::SplitStem() const
{
    return {};
}

QString OrganizerPageViewModel::PartName(const QString &stem, int part, int count)
{
    return stem + QStringLiteral("-part") + QString::number(part).rightJustified(count >= 10 ? 2 : 1, u'0')
        + QStringLiteral(".pdf");
}

} // namespace lumivelle::organizer
