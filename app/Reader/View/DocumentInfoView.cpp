/*
 * Reads one tab's document properties and hands them out as single texts. Each getter passes a
 * member pointer to Entry, which reads the current tab or gives an empty string without one.
 * SetTab moves the connection to the new tab, and TabChanged makes bindings read the entries
 * again.
 */
#include "app/Reader/View/DocumentInfoView.h"

#include "app/Reader/PdfTabViewModel.h"

namespace lumivelle::reader {

namespace {

using Info = quorin::pdfengine::PdfDocumentInfo;

QString Entry(const PdfTabViewModel *tab, QString Info::*member)
{
    return tab ? tab->Info().*member : QString();
}

} // namespace

DocumentInfoView::DocumentInfoView(QObject *parent)
    : QObject(parent)
{ }

PdfTabViewModel *DocumentInfoView::Tab() const
{
    return m_tab;
}

void DocumentInfoView::SetTab(PdfTabViewModel *tab)
{
    if (m_tab == tab) {
        return;
    }
    if (m_tab) {
        // Without this, the old tab's later destruction would still emit TabChanged here.
        disconnect(m_tab, nullptr, this, nullptr);
    }
    m_tab = tab;
    if (m_tab) {
        // The QPointer is already null when destroyed is emitted, so getters called from
        // TabChanged return empty texts.
        connect(m_tab, &QObject::destroyed, this, &DocumentInfoView::TabChanged);
    }
    Q_EMIT TabChanged();
}

QString DocumentInfoView::Title() const
{
    return Entry(m_tab, &Info::Title);
}
QString DocumentInfoView::Author() const
{
    return Entry(m_tab, &Info::Author);
}
QString DocumentInfoView::Subject() const
{
    return Entry(m_tab, &Info::Subject);
}
QString DocumentInfoView::Keywords() const
{
    return Entry(m_tab, &Info::Keywords);
}
QString DocumentInfoView::CreationDate() const
{
    return Entry(m_tab, &Info::CreationDate);
}
QString DocumentInfoView::ModificationDate() const
{
    return Entry(m_tab, &Info::ModificationDate);
}
QString DocumentInfoView::Creator() const
{
    return Entry(m_tab, &Info::Creator);
}
QString DocumentInfoView::Producer() const
{
    return Entry(m_tab, &Info::Producer);
}
QString DocumentInfoView::Version() const
{
    return Entry(m_tab, &Info::Version);
}

} // namespace lumivelle::reader
