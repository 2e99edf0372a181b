#pragma once

#include "app/Compare/CompareOverlay.h"
#include "engine/PdfPageGeometry.h"
#include "engine/conversion/PdfComparison.h"
#include "ui/ObjectListModel.h"
#include "ui/shell/PageViewModel.h"

#include <QImage>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace quorin::pdfengine::worker {
class IPdfWorkerClient;
class IRemotePdfDocument;
} // namespace quorin::pdfengine::worker
namespace quorin::ui {
class AsyncRelayCommand;
class RelayCommand;
} // namespace quorin::ui
namespace quorin::ui::hosting {
class QuorinContext;
}

namespace lumivelle::compare {

class ComparePageItem;

// The compare page: two PDF files, an original and a changed one, compared page by page in the worker
// shared with the reader; the list of compared page positions and, for the selected one, the two pages
// side by side with boxes over the words removed and added and the areas that look different.
//
// A comparison compares exactly the two files it opened, whatever is picked while it runs, and the
// documents and results of the previous comparison stay until a new one has succeeded; only then are
// the old documents closed. Showings of a pair may overlap; only the latest one applies its pictures.
// UI thread only.
class ComparePageViewModel : public quorin::ui::shell::PageViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the product module")
    Q_PROPERTY(QString originalPath READ OriginalPath WRITE SetOriginalPath NOTIFY OriginalPathChanged)
    Q_PROPERTY(QString changedPath READ ChangedPath WRITE SetChangedPath NOTIFY ChangedPathChanged)
    Q_PROPERTY(QString originalName READ OriginalName NOTIFY OriginalPathChanged)
    Q_PROPERTY(QString changedName READ ChangedName NOTIFY ChangedPathChanged)
    Q_PROPERTY(bool isBusy READ IsBusy NOTIFY IsBusyChanged)
    Q_PROPERTY(quorin::ui::ObjectListModelBase *pages READ PagesModel CONSTANT)
    Q_PROPERTY(QString summary READ Summary NOTIFY SummaryChanged)
    Q_PROPERTY(bool hasResult READ HasResult NOTIFY SummaryChanged)
    Q_PROPERTY(bool hasNoResult READ HasNoResult NOTIFY SummaryChanged)
    Q_PROPERTY(lumivelle::compare::ComparePageItem *selectedPage READ SelectedPage WRITE SetSelectedPage NOTIFY
            SelectedPageChanged)
    Q_PROPERTY(int selectedIndex READ SelectedIndex WRITE SetSelectedIndex NOTIFY SelectedPageChanged)
    Q_PROPERTY(QImage originalPicture READ OriginalPicture NOTIFY PicturesChanged)
    Q_PROPERTY(QImage changedPicture READ ChangedPicture NOTIFY PicturesChanged)
    Q_PROPERTY(bool hasOriginalPicture READ HasOriginalPicture NOTIFY PicturesChanged)
    Q_PROPERTY(bool hasChangedPicture READ HasChangedPicture NOTIFY PicturesChanged)
    Q_PROPERTY(double originalHeight READ OriginalHeight NOTIFY PicturesChanged)
    Q_PROPERTY(double changedHeight READ ChangedHeight NOTIFY PicturesChanged)
    Q_PROPERTY(QVariantList originalMarks READ OriginalMarksList NOTIFY PicturesChanged)
    Q_PROPERTY(QVariantList changedMarks READ ChangedMarksList NOTIFY PicturesChanged)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *chooseOriginalCommand READ ChooseOriginalCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *chooseChangedCommand READ ChooseChangedCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *swapCommand READ SwapCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *compareCommand READ CompareCommand CONSTANT)
    Q_MOC_INCLUDE("app/Compare/ComparePageItem.h")
    Q_MOC_INCLUDE("ui/AsyncRelayCommand.h")
    Q_MOC_INCLUDE("ui/RelayCommand.h")

public:
    static constexpr const char *PageId = "pdf-compare";
    // Pictures are shown this many display units wide and rendered at twice that.
    static constexpr double DisplayWidth = 460;
    static constexpr int RenderWidth = 920;
    // Boxes drawn per kind and pair.
    static constexpr int MaxOverlays = 2000;
    // Password prompts per file.
    static constexpr int MaxPasswordPrompts = 3;

    ComparePageViewModel(quorin::ui::hosting::QuorinContext &context,
        std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> client, QObject *parent = nullptr);
    ~ComparePageViewModel() override;

    [[nodiscard]] const QString &OriginalPath() const { return m_originalPath; }
    void SetOriginalPath(const QString &value);
    [[nodiscard]] const QString &ChangedPath() const { return m_changedPath; }
    void SetChangedPath(const QString &value);
    [[nodiscard]] QString OriginalName() const;
    [[nodiscard]] QString ChangedName() const;
    [[nodiscard]] bool HasOriginal() const { return !m_originalPath.isEmpty(); }
    [[nodiscard]] bool HasChanged() const { return !m_changedPath.isEmpty(); }
    [[nodiscard]] bool IsBusy() const { return m_isBusy; }

    [[nodiscard]] const quorin::ui::ObjectListModel<ComparePageItem> &Pages() const { return *m_pages; }
    [[nodiscard]] quorin::ui::ObjectListModelBase *PagesModel() const { return m_pages; }
    [[nodiscard]] const QString &Summary() const { return m_summary; }
    [[nodiscard]] bool HasResult() const { return !m_summary.isEmpty(); }
    [[nodiscard]] bool HasNoResult() const { return m_summary.isEmpty(); }
    [[nodiscard]] ComparePageItem *SelectedPage() const { return m_selectedPage; }
    // Starts showing the pair (none clears the pictures).
    void SetSelectedPage(ComparePageItem *value);
    [[nodiscard]] int SelectedIndex() const;
    void SetSelectedIndex(int value);

    [[nodiscard]] const QImage &OriginalPicture() const { return m_original.Picture; }
    [[nodiscard]] const QImage &ChangedPicture() const { return m_changed.Picture; }
    [[nodiscard]] bool HasOriginalPicture() const { return !m_original.Picture.isNull(); }
    [[nodiscard]] bool HasChangedPicture() const { return !m_changed.Picture.isNull(); }
    [[nodiscard]] double OriginalHeight() const { return m_original.Height; }
    [[nodiscard]] double ChangedHeight() const { return m_changed.Height; }
    [[nodiscard]] const std::vector<CompareOverlay> &OriginalMarks() const { return m_original.Marks; }
    [[nodiscard]] const std::vector<CompareOverlay> &ChangedMarks() const { return m_changed.Marks; }

    [[nodiscard]] QCoro::Task<> ChooseOriginalAsync();
    [[nodiscard]] QCoro::Task<> ChooseChangedAsync();
    [[nodiscard]] bool CanSwap() const { return HasOriginal() || HasChanged(); }
    void Swap();
    [[nodiscard]] bool CanCompare() const { return HasOriginal() && HasChanged() && !m_isBusy; }
    // The whole comparison; none when it did not take place (a file not opened, a prompt cancelled) or
    // failed (reported).
    [[nodiscard]] QCoro::Task<std::optional<quorin::pdfengine::conversion::PdfComparison>> CompareAsync();
    // A showing of a pair is still rendering.
    [[nodiscard]] bool IsShowing() const { return m_showsRunning > 0; }

    // The boxes of one kind over a page picture: boxes in points, in the page's own space when
    // inPageSpace (the words) or else in display space (the areas, found on the rendered page), turned
    // and moved with the page's visible box into the picture's top-left units at scale units per point
    // and one unit larger on every side. At most MaxOverlays.
    [[nodiscard]] static std::vector<CompareOverlay> Overlays(
        const std::vector<quorin::pdfengine::conversion::PdfBox> &boxes, const QString &kind,
        const quorin::pdfengine::PdfPageGeometry &geometry, bool inPageSpace, double scale);

    [[nodiscard]] quorin::ui::AsyncRelayCommand *ChooseOriginalCommand() const { return m_chooseOriginalCommand; }
    [[nodiscard]] quorin::ui::AsyncRelayCommand *ChooseChangedCommand() const { return m_chooseChangedCommand; }
    [[nodiscard]] quorin::ui::RelayCommand *SwapCommand() const { return m_swapCommand; }
    [[nodiscard]] quorin::ui::AsyncRelayCommand *CompareCommand() const { return m_compareCommand; }

Q_SIGNALS:
    void OriginalPathChanged();
    void ChangedPathChanged();
    void IsBusyChanged();
    void SummaryChanged();
    void SelectedPageChanged();
    void PicturesChanged();

private:
    using Document = std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument>;

    // One side of the shown pair.
    struct Side {
        QImage Picture;
        double Height = 0;
        std::vector<CompareOverlay> Marks;
    };

    [[nodiscard]] QCoro::Task<std::optional<QString>> ChooseAsync(const char *titleKey);
    [[nodiscard]] QCoro::Task<Document> OpenAsync(QString path);
    [[nodiscard]] QCoro::Task<> ShowAsync(std::optional<quorin::pdfengine::conversion::PdfPageDiff> diff);
    // A page of document rendered with the boxes of kinds (kind, boxes, whether in page space); none when
    // a later showing has started meanwhile.
    [[nodiscard]] QCoro::Task<std::optional<Side>> RenderSideAsync(Document document, int page,
        std::vector<std::tuple<QString, std::vector<quorin::pdfengine::conversion::PdfBox>, bool>> kinds, int sequence);
    void Adopt(quorin::pdfengine::conversion::PdfComparison comparison);
    void SetIsBusy(bool value);
    void SetSummary(const QString &value);
    void RaisePathCommands();
    void ReportFailure(const QString &message) const;
    [[nodiscard]] QVariantList OriginalMarksList() const;
    [[nodiscard]] QVariantList ChangedMarksList() const;

    quorin::ui::hosting::QuorinContext &m_context;
    std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> m_client;
    QString m_originalPath;
    QString m_changedPath;
    bool m_isBusy = false;
    quorin::ui::ObjectListModel<ComparePageItem> *m_pages; // child of this page
    QString m_summary;
    ComparePageItem *m_selectedPage = nullptr; // an item of m_pages
    Document m_openOriginal;
    Document m_openChanged;
    int m_showSequence = 0;
    int m_showsRunning = 0;
    Side m_original;
    Side m_changed;
    quorin::ui::AsyncRelayCommand *m_chooseOriginalCommand;
    quorin::ui::AsyncRelayCommand *m_chooseChangedCommand;
    quorin::ui::RelayCommand *m_swapCommand;
    quorin::ui::AsyncRelayCommand *m_compareCommand;
};

} // namespace lumivelle::compare
