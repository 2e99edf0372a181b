/*
 * Runs a slide show over one tab. Page keys, presses and resizes all end in show, which starts
 * ShowAsync: it moves the page number at once, has the tab render that page at the window's pixel
 * size, and puts the picture up through ReplaceSlide. Renders may overlap, so each takes a number
 * from m_version and gives up if that has moved on when it wakes. Nothing is rendered until resize
 * has given a width of at least 1, and finish hands the last page back to the tab.
 */
#include "app/Reader/Presentation/PresentationViewModel.h"

#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "ui/SafetyNet.h"

#include <algorithm>
#include <cmath>

namespace lumivelle::reader {

PresentationViewModel::PresentationViewModel(QObject *parent)
    : QObject(parent)
{ }

PresentationViewModel::~PresentationViewModel() = default;

PdfTabViewModel *PresentationViewModel::Tab() const
{
    return m_tab;
}

void PresentationViewModel::SetTab(PdfTabViewModel *tab)
{
    if (m_tab == tab) {
        return;
    }
    m_tab = tab;
    Q_EMIT TabChanged();
    // Must follow the assignment of m_tab, since SetPage clamps against the new tab's page count.
    // The tab counts from 1 and the show from 0, so a tab on page 5 gives 4. No render starts
    // here.
    SetPage(tab != nullptr ? tab->CurrentPage() - 1 : 0);
}

QString PresentationViewModel::Title() const
{
    return m_tab ? m_tab->Title() : QString();
}

QString PresentationViewModel::CounterText() const
{
    return QStringLiteral("%1 / %2").arg(m_page + 1).arg(PageCount());
}

PdfPageViewModel *PresentationViewModel::Slide() const
{
    return m_slide;
}

int PresentationViewModel::PageCount() const
{
    return m_tab ? m_tab->PageCount() : 0;
}

void PresentationViewModel::SetPage(int page)
{
    // In a document of 12 pages, 12 becomes 11 and -1 becomes 0. The inner max keeps the upper
    // bound at 0 when there are no pages, as std::clamp is undefined with an upper bound below the
    // lower one.
    const int clamped = std::clamp(page, 0, std::max(0, PageCount() - 1));
    if (m_page != clamped) {
        m_page = clamped;
        Q_EMIT PageChanged();
    }
}

void PresentationViewModel::show(int page)
{
    quorin::ui::StartAndReport(ShowAsync(page), QStringLiteral("showing a presentation page"));
}

void PresentationViewModel::resize(double width, double height, double scaling)
{
    m_width = width;
    m_height = height;
    // ShowAsync divides by the scaling, so zero, a negative value or NaN falls back to 1.
    m_scaling = scaling > 0 ? scaling : 1;
    show(m_page);
}

bool PresentationViewModel::handleKey(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_PageDown:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_N:
        // No end check is needed: SetPage clamps, so going on from the last page stays there.
        show(m_page + 1);
        return true;
    case Qt::Key_Backspace:
    case Qt::Key_PageUp:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_P:
        show(m_page - 1);
        return true;
    case Qt::Key_Home:
        show(0);
        return true;
    case Qt::Key_End:
        show(PageCount() - 1);
        return true;
    case Qt::Key_Escape:
    case Qt::Key_F5:
        Q_EMIT closeRequested();
        return true;
    default:
        return false;
    }
}

void PresentationViewModel::press(bool rightButton)
{
    show(rightButton ? m_page - 1 : m_page + 1);
}

void PresentationViewModel::finish()
{
    ++m_version; // a render still running is dropped
    ReplaceSlide(nullptr);
    if (m_tab) {
        m_tab->GoToPage(m_page + 1);
    }
}

QCoro::Task<> PresentationViewModel::ShowAsync(int page)
{
    // Comes before the early return, so the counter moves even without a picture and a later
    // resize renders the right page.
    SetPage(page);
    if (!m_tab || PageCount() == 0 || m_width < 1) {
        co_return; // not laid out yet: the first resize renders
    }
    const int version = ++m_version;
    // Copied before the wait, because a resize may change m_scaling meanwhile. The size in DIP
    // below must use the factor the picture was rendered with: 1280 DIP at 1.5 asks for 1920
    // pixels, and 1920 / 1.5 gives 1280 again.
    const double scaling = m_scaling;
    const int shown = m_page;
    QPointer<PresentationViewModel> self(this);
    QPointer<PdfTabViewModel> tab = m_tab;
    QImage picture = co_await tab->RenderFittedAsync(
        shown, static_cast<int>(m_width * scaling), static_cast<int>(m_height * scaling), tab->Rotation());
    // self is tested first, since m_version belongs to an object that may be gone.
    if (!self || !tab || version != m_version || picture.isNull()) {
        co_return; // a later show won, the window closed, or the page could not be rendered
    }
    auto *slide = new PdfPageViewModel(*tab, shown, tab->Pages()[static_cast<std::size_t>(shown)]->Size());
    slide->setParent(this);
    slide->SetDisplayedSize(picture.width() / scaling, picture.height() / scaling);
    slide->SetImage(std::move(picture), tab->Rotation());
    ReplaceSlide(slide);
}

void PresentationViewModel::ReplaceSlide(PdfPageViewModel *slide)
{
    PdfPageViewModel *old = m_slide;
    // The new slide is set and announced before the old one is released, so bindings move off it
    // while it still exists.
    m_slide = slide;
    Q_EMIT SlideChanged();
    if (old != nullptr) {
        old->deleteLater(); // one full-screen picture at a time: the previous one goes once replaced
    }
}

} // namespace lumivelle::reader
