#pragma once

#include "engine/PdfPageGeometry.h"
#include "engine/content/PdfContentObject.h"
#include "engine/edits/PdfPageEdit.h"
#include "engine/links/PdfLinkInfo.h"
#include "ui/commands/FeatureController.h"
#include "ui/services/FileFilter.h"

#include <QHash>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace lumivelle::marks {
class MarksController;
}
namespace lumivelle::navigation {
class NavigationController;
}
namespace lumivelle::reader {
class DocumentContext;
class PdfPageViewModel;
} // namespace lumivelle::reader

namespace lumivelle::content {

// The reader's content editing and links: in content-editing mode the page's own text and picture objects and
// its links are selected, moved, retyped, replaced and deleted, and the Link tool draws new links; every
// change is one content edit saved through the marks feature, so it is undoable. The selected object or link
// is one of the items the document context's features share with the marks. A click on a link of the
// document follows it; an address that is not a web or e-mail address is opened only after the user agreed.
// UI thread only.
class ContentController : public quorin::ui::commands::FeatureController
{
    Q_OBJECT
    Q_PROPERTY(bool isEditingContent READ IsEditingContent WRITE SetIsEditingContent NOTIFY IsEditingContentChanged)
    Q_PROPERTY(bool hasSelectedContent READ HasSelectedContent NOTIFY SelectedContentChanged)
    Q_PROPERTY(bool hasSelectedLink READ HasSelectedLink NOTIFY SelectedContentChanged)
    Q_PROPERTY(bool isTextContentSelected READ IsTextContentSelected NOTIFY SelectedContentChanged)
    Q_PROPERTY(bool isImageContentSelected READ IsImageContentSelected NOTIFY SelectedContentChanged)

public:
    // Hands an address to the desktop (a browser, a mail program); false when nothing took it.
    using LinkOpener = std::function<bool(const QUrl &address)>;
    // Called when content editing is turned on, after the select tool was chosen: field design ends.
    using EditingBegins = std::function<void()>;

    // A replacement picture may have at most this many bytes (30 MiB).
    static constexpr qint64 MaxReplacementImageBytes = 31'457'280;

    // Joins the items the document's features select; a link to a page is followed through navigation.
    ContentController(reader::DocumentContext &document, marks::MarksController &marks,
        navigation::NavigationController &navigation, EditingBegins editingBegins, QObject *parent);

    [[nodiscard]] bool IsEditingContent() const { return m_isEditingContent; }
    // Turning it on chooses the select tool and ends field design; either way the selection is cleared.
    void SetIsEditingContent(bool value);
    [[nodiscard]] const std::optional<quorin::pdfengine::PdfContentObject> &SelectedContent() const
    {
        return m_selectedContent;
    }
    [[nodiscard]] const std::optional<quorin::pdfengine::PdfLinkInfo> &SelectedLink() const { return m_selectedLink; }
    [[nodiscard]] bool HasSelectedContent() const { return m_selectedContent.has_value(); }
    [[nodiscard]] bool HasSelectedLink() const { return m_selectedLink.has_value(); }
    [[nodiscard]] bool IsTextContentSelected() const;
    [[nodiscard]] bool IsImageContentSelected() const;
    // The reader's picture filter of the file pickers ("Images": png, jpg, jpeg, bmp, gif, webp).
    [[nodiscard]] static std::vector<quorin::ui::services::FileFilter> PictureFilters();
    // Tests follow links their own way; the application hands them to the desktop.
    void SetLinkOpener(LinkOpener open) { m_openLink = std::move(open); }

    // Drops the content-object or link selection and its frame.
    void ClearContentSelection();
    // Selects the link under a point (page DIP), else the smallest text or picture object within 2 points of
    // it, after clearing every other selection. False when nothing is there or the worker could not say.
    [[nodiscard]] QCoro::Task<bool> SelectContentAtAsync(reader::PdfPageViewModel *page, double x, double y);
    // Moves the selected content object by an offset in page DIP; less than one DIP in all does nothing.
    [[nodiscard]] QCoro::Task<bool> MoveSelectedContentAsync(double dx, double dy);
    // Asks for the selected text object's new text and writes it.
    [[nodiscard]] QCoro::Task<> EditContentTextAsync();
    // Writes text (trimmed; blank does nothing) in place of the object's, in its own font when the font has
    // the letters, else in Helvetica with a notice; refused with a warning when neither can write it.
    [[nodiscard]] QCoro::Task<bool> SetContentTextAsync(
        reader::PdfPageViewModel *page, quorin::pdfengine::PdfContentObject content, QString text);
    // Asks for a picture file and puts it in place of the selected picture.
    [[nodiscard]] QCoro::Task<> ReplaceContentImageAsync();
    // A file larger than MaxReplacementImageBytes is refused with a warning; one that cannot be read is
    // reported. The worker decides whether the bytes are a usable picture.
    [[nodiscard]] QCoro::Task<bool> ReplaceContentImageWithAsync(QString path);
    // Deletes the selected link, else the selected content object.
    [[nodiscard]] QCoro::Task<bool> DeleteSelectedContentAsync();
    // Adds a link over the rectangle of a drag (page DIP, first and last point) to address, asking for one
    // when none is given; an address without a scheme becomes https:// or mailto:.
    [[nodiscard]] QCoro::Task<bool> AddLinkAsync(
        reader::PdfPageViewModel *page, std::vector<QPointF> points, std::optional<QString> address);
    // Follows the link under a point (page DIP): to its page, or to its address. True when a link was there.
    [[nodiscard]] QCoro::Task<bool> FollowLinkAtAsync(reader::PdfPageViewModel *page, double x, double y);
    // Goes to the link's page, or opens its address: web and e-mail addresses at once, any other only after
    // the user agreed to the address shown as it is. True when the address was handed on.
    [[nodiscard]] QCoro::Task<bool> OpenLinkAsync(quorin::pdfengine::PdfLinkInfo link);

Q_SIGNALS:
    void IsEditingContentChanged();
    void SelectedContentChanged();

private:
    void DeclareCommands();
    // Offers the selected object or link to the marks' selected-item gestures, and the Link tool's drags.
    void JoinSelectables();
    // The point (page DIP) of page in PDF space, once the page's geometry is known; none without a page or
    // when it went meanwhile.
    [[nodiscard]] QCoro::Task<std::optional<quorin::pdfengine::PdfPoint>> PdfPointAsync(
        reader::PdfPageViewModel *page, double x, double y);
    // The page's links, read once per page object (a change makes new pages); a page whose links cannot be
    // read (an engine error, a lost worker, an invalid reply) has none.
    [[nodiscard]] QCoro::Task<std::vector<quorin::pdfengine::PdfLinkInfo>> LinksOfAsync(reader::PdfPageViewModel *page);
    // Announces the content selection and re-evaluates the commands that read it.
    void RaiseContentSelection();
    // Puts the selected content object's or link's frame where its page now shows it.
    void ShowContentFrame();
    [[nodiscard]] quorin::pdfengine::PdfContentEdit ContentEdit(quorin::pdfengine::PdfContentAction action) const;
    [[nodiscard]] QCoro::Task<bool> SaveContentEditAsync(quorin::pdfengine::PdfContentEdit edit);

    reader::DocumentContext &m_document;
    marks::MarksController &m_marks;
    navigation::NavigationController &m_navigation;
    EditingBegins m_editingBegins;
    bool m_isEditingContent = false;
    std::optional<quorin::pdfengine::PdfContentObject> m_selectedContent;
    std::optional<quorin::pdfengine::PdfLinkInfo> m_selectedLink;
    QPointer<reader::PdfPageViewModel> m_contentPage; // the page of the selected content object or link
    QHash<const reader::PdfPageViewModel *, std::vector<quorin::pdfengine::PdfLinkInfo>> m_pageLinks;
    LinkOpener m_openLink; // empty: the desktop's
};

} // namespace lumivelle::content
