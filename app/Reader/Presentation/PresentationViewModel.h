#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

namespace lumivelle::reader {

class PdfPageViewModel;
class PdfTabViewModel;

// The full-screen slide show of one document tab: one page at a time, rendered at the window's pixel
// size, with a page counter. Keys and presses move through the pages; when the window closes, the tab
// goes to the page the show ended on. The newest page asked for wins: a render that finishes after a
// later one started is dropped unseen, and a page that cannot be rendered leaves the previous picture.
// UI thread only.
class PresentationViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(lumivelle::reader::PdfTabViewModel *tab READ Tab WRITE SetTab NOTIFY TabChanged)
    Q_PROPERTY(QString title READ Title NOTIFY TabChanged)
    Q_PROPERTY(int page READ Page NOTIFY PageChanged)
    Q_PROPERTY(QString counterText READ CounterText NOTIFY PageChanged)
    Q_PROPERTY(lumivelle::reader::PdfPageViewModel *slide READ Slide NOTIFY SlideChanged)
    Q_MOC_INCLUDE("app/Reader/PdfPageViewModel.h")
    Q_MOC_INCLUDE("app/Reader/PdfTabViewModel.h")

public:
    explicit PresentationViewModel(QObject *parent = nullptr);
    ~PresentationViewModel() override;

    [[nodiscard]] PdfTabViewModel *Tab() const;
    // The tab to present; the show starts at its current page.
    void SetTab(PdfTabViewModel *tab);
    [[nodiscard]] QString Title() const;
    // The page shown, from 0.
    [[nodiscard]] int Page() const { return m_page; }
    // "3 / 12".
    [[nodiscard]] QString CounterText() const;
    // The page object holding the picture on screen (its displayed size is the picture's size in DIP),
    // or null before the first picture.
    [[nodiscard]] PdfPageViewModel *Slide() const;

    // Shows a page (clamped to the document) without waiting for its picture.
    Q_INVOKABLE void show(int page);
    // The window's size in DIP and its physical pixels per DIP; each change renders the page again.
    Q_INVOKABLE void resize(double width, double height, double scaling);
    // A key of the show: true when it is one (the window marks it handled and acts on it), false for
    // keys the show leaves alone. Escape and F5 ask the window to close.
    Q_INVOKABLE bool handleKey(int key);
    // A pointer press: the right button goes back a page, any other forward.
    Q_INVOKABLE void press(bool rightButton);
    // The window closed: the picture is released and the tab goes to the page shown.
    Q_INVOKABLE void finish();

    // Renders a page into the window and shows it unless a later show started meanwhile.
    [[nodiscard]] QCoro::Task<> ShowAsync(int page);

Q_SIGNALS:
    void TabChanged();
    void PageChanged();
    void SlideChanged();
    // Escape or F5: the window closes.
    void closeRequested();

private:
    [[nodiscard]] int PageCount() const;
    void SetPage(int page);
    void ReplaceSlide(PdfPageViewModel *slide);

    QPointer<PdfTabViewModel> m_tab;
    int m_page = 0;
    int m_version = 0; // counts renders; only the newest may change the picture
    double m_width = 0;
    double m_height = 0;
    double m_scaling = 1;
    PdfPageViewModel *m_slide = nullptr; // child of this model
};

} // namespace lumivelle::reader
