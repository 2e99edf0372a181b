#pragma once

#include "ui/commands/FeatureController.h"

#include <QString>

#include <QCoro/QCoroTask>

namespace lumivelle::reader {
class DocumentContext;
}

namespace lumivelle::navigation {

// The reader's navigation and zoom: pages, the page-number box, bookmarks, zoom and fit, the view's
// rotation and the single-page layout, each acting on the selected tab (nothing without one). UI thread
// only.
class NavigationController : public quorin::ui::commands::FeatureController
{
    Q_OBJECT

public:
    NavigationController(reader::DocumentContext &document, QObject *parent);

    void ZoomIn();
    void ZoomOut();
    void ActualSize();
    void FitWidth();
    void FitPage();
    void Rotate(int turns);
    // Goes to a page (1-based) of the selected tab, clamped to the document.
    void GoToPage(int number);
    void NextPage();
    void PreviousPage();
    void FirstPage();
    void LastPage();
    // Asks for a page number and goes there; a cancelled prompt or text that is not a number goes nowhere.
    [[nodiscard]] QCoro::Task<> GoToPageAsync();
    // The page-number box: a whole number goes to that page, other text is ignored.
    Q_INVOKABLE void goToPageText(const QString &text);
    // Goes to a bookmark's page; a bookmark without one does nothing.
    void OpenBookmark(const QVariant &node);
    void ToggleSinglePage();

private:
    reader::DocumentContext &m_document;
};

} // namespace lumivelle::navigation
