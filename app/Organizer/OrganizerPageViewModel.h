#pragma once

#include "app/Organizer/OrganizerPageList.h"
#include "app/Organizer/OrganizerSource.h"
#include "app/Reader/PageOperations/PagePlans.h"
#include "engine/edits/PdfPageEdit.h"
#include "ui/shell/NotificationSeverity.h"
#include "ui/shell/PageViewModel.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorin::pdfengine::worker {
class IPdfWorkerClient;
class IRemotePdfDocument;
} // namespace quorin::pdfengine::worker
namespace quorin::ui::commands {
class FeatureController;
}
namespace quorin::ui::hosting {
class QuorinContext;
}
namespace lumivelle::organizer {
class OrganizerCommands;
}
namespace lumivelle::reader {
class SplitChoice;
}
namespace lumivelle::editing {
class PageEditOptions;
}

namespace lumivelle::organizer {

// A split cuts the cards as the reader's split cuts pages.
using SplitMode = reader::SplitMode;

// The page organizer: the pages of one or more PDF files as a row of cards that the user rearranges
// (select, rotate, delete, duplicate, blank pages, reverse, move, interleave, with undo and redo),
// changes with the page tools, and writes out as a new PDF, an extract of the selected cards, or parts
// of a split. An opened file is never the target of a write, and every written file is checked in the
// worker before it takes the place of the target.
//
// Card-changing operations do nothing while a write or a page edit runs (IsBusy), and their commands
// are disabled then; a page edit that ends replaces the cards it started from by identity, so cards
// added or moved meanwhile are not touched. UI thread only.
class OrganizerPageViewModel : public quorin::ui::shell::PageViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the product module")
    Q_PROPERTY(lumivelle::organizer::OrganizerPageList *pages READ PagesModel CONSTANT)
    Q_PROPERTY(lumivelle::editing::PageEditOptions *edit READ Edit CONSTANT)
    // Derived from the cards and sources; all announced by every refresh.
    Q_PROPERTY(bool hasPages READ HasPages NOTIFY Refreshed)
    Q_PROPERTY(bool isEmpty READ IsEmpty NOTIFY Refreshed)
    Q_PROPERTY(int selectedCount READ SelectedCount NOTIFY Refreshed)
    Q_PROPERTY(bool hasSelection READ HasSelection NOTIFY Refreshed)
    Q_PROPERTY(QString summary READ Summary NOTIFY Refreshed)
    Q_PROPERTY(QString signatureWarning READ SignatureWarning NOTIFY Refreshed)
    Q_PROPERTY(bool hasSignatureWarning READ HasSignatureWarning NOTIFY Refreshed)
    Q_PROPERTY(QString editScope READ EditScope NOTIFY Refreshed)
    Q_PROPERTY(bool canSave READ CanSave NOTIFY Refreshed)
    // Whether cards may be changed now (not busy); the view allows dragging only then.
    Q_PROPERTY(bool canChangeCards READ IsIdle NOTIFY IsBusyChanged)
    Q_PROPERTY(bool isBusy READ IsBusy NOTIFY IsBusyChanged)
    Q_PROPERTY(bool isIdle READ IsIdle NOTIFY IsBusyChanged)
    Q_PROPERTY(QString busyText READ BusyText NOTIFY BusyTextChanged)
    // The choices of the next split.
    Q_PROPERTY(lumivelle::reader::SplitChoice *split READ Split CONSTANT)
    Q_PROPERTY(bool interleaveReverse READ InterleaveReverse WRITE SetInterleaveReverse NOTIFY InterleaveReverseChanged)
    Q_PROPERTY(int ribbonTab READ RibbonTab WRITE SetRibbonTab NOTIFY RibbonTabChanged)
    Q_PROPERTY(bool ribbonCollapsed READ RibbonCollapsed WRITE SetRibbonCollapsed NOTIFY RibbonCollapsedChanged)
    // Device pixels per device-independent pixel; the view sets it from its window.
    Q_PROPERTY(double renderScaling READ RenderScaling WRITE SetRenderScaling NOTIFY RenderScalingChanged)
    // The commands, as declared by OrganizerCommands.
    Q_PROPERTY(quorin::ui::commands::FeatureController *commands READ Commands CONSTANT)
    Q_MOC_INCLUDE("app/Reader/PageEdit/PageEditOptions.h")
    Q_MOC_INCLUDE("app/Reader/PageOperations/SplitChoice.h")
    Q_MOC_INCLUDE("ui/commands/FeatureController.h")

public:
    static constexpr const char *PageId = "organize";
    // Password prompts per file.
    static constexpr int MaxPasswordPrompts = 3;

    // One undo step: every card of the row in order with its turns at the time.
    using State = std::vector<std::pair<PagePointer, int>>;
    using Group = std::vector<PagePointer>;

    // Opens files in the reader, done once they are open or could not be opened.
    using OpenInReader = std::function<QCoro::Task<>(QStringList paths)>;

    // openInReader (empty where no reader takes the files, as in tests) opens a saved result.
    OrganizerPageViewModel(quorin::ui::hosting::QuorinContext &context,
        std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> worker, OpenInReader openInReader,
        QObject *parent = nullptr);
    ~OrganizerPageViewModel() override;

    // Data.
    [[nodiscard]] const std::vector<SourcePointer> &Sources() const { return m_sources; }
    [[nodiscard]] const OrganizerPageList &Pages() const { return *m_pages; }
    [[nodiscard]] OrganizerPageList *PagesModel() const { return m_pages; }
    [[nodiscard]] editing::PageEditOptions *Edit() const { return m_edit; }
    [[nodiscard]] std::vector<PagePointer> Selected() const;
    // Selected(), or every card when none is selected.
    [[nodiscard]] std::vector<PagePointer> SelectedOrAll() const;
    // One past the last selected card, or the number of cards when none is selected.
    [[nodiscard]] int InsertionIndex() const;
    // Numbers the cards from 1 and re-announces every derived value.
    void Refresh();
    // Deletes a file, ignoring a missing file, an I/O error or a refused access.
    static void TryDelete(const QString &path);

    // Derived values.
    [[nodiscard]] bool HasPages() const { return !m_pages->IsEmpty(); }
    [[nodiscard]] bool IsEmpty() const { return m_pages->IsEmpty(); }
    [[nodiscard]] int SelectedCount() const;
    [[nodiscard]] bool HasSelection() const { return SelectedCount() > 0; }
    // The sources that are not intermediate, in order.
    [[nodiscard]] std::vector<SourcePointer> Originals() const;
    [[nodiscard]] QString Summary() const;
    [[nodiscard]] QString SignatureWarning() const;
    [[nodiscard]] bool HasSignatureWarning() const { return !SignatureWarning().isEmpty(); }
    [[nodiscard]] bool CanSave() const { return HasPages() && !m_isBusy; }
    [[nodiscard]] QString EditScope() const;

    // State.
    [[nodiscard]] bool IsBusy() const { return m_isBusy; }
    [[nodiscard]] bool IsIdle() const { return !m_isBusy; }
    [[nodiscard]] const QString &BusyText() const { return m_busyText; }
    [[nodiscard]] reader::SplitChoice *Split() const { return m_split; }
    [[nodiscard]] bool InterleaveReverse() const { return m_interleaveReverse; }
    void SetInterleaveReverse(bool value);
    [[nodiscard]] int RibbonTab() const { return m_ribbonTab; }
    // Choosing a tab also expands the ribbon.
    void SetRibbonTab(int value);
    [[nodiscard]] bool RibbonCollapsed() const { return m_ribbonCollapsed; }
    void SetRibbonCollapsed(bool value);
    [[nodiscard]] double RenderScaling() const { return m_renderScaling; }
    void SetRenderScaling(double value);

    // Selection. A range click selects exactly the cards from the anchor to page; a toggle click flips
    // page; a plain click selects page alone. Every click but a range click moves the anchor to page.
    void Click(OrganizerPage *page, bool toggle, bool range);
    Q_INVOKABLE void click(QObject *page, bool toggle, bool range);
    void SelectAll();
    void SelectNone();

    // Page operations; each records one undo step when it changes anything, and does nothing while busy.
    void Rotate(int turns);
    void RotateRight() { Rotate(1); }
    void RotateLeft() { Rotate(-1); }
    void Delete();
    void Duplicate();
    void InsertBlank();
    void Reverse();
    // Puts the selected cards, in their order, as one block before the first unselected card at target
    // (0 to the number of cards; clamped) or later.
    void MoveSelectedTo(int target);
    Q_INVOKABLE void moveSelectedTo(int target) { MoveSelectedTo(target); }
    void MoveLeft();
    void MoveRight();

    // Undo and redo restore the order and the turns of the very same cards.
    [[nodiscard]] State CurrentState() const;
    void Snapshot();
    void Restore(const State &state);
    [[nodiscard]] bool CanUndo() const { return !m_undo.empty() && !m_isBusy; }
    [[nodiscard]] bool CanRedo() const { return !m_redo.empty() && !m_isBusy; }
    void Undo();
    void Redo();

    // The cards grouped into the files of a split, by SplitMode.
    [[nodiscard]] std::vector<Group> SplitGroups() const;
    void ToggleRibbon() { SetRibbonCollapsed(!m_ribbonCollapsed); }

    // Documents in.
    [[nodiscard]] QCoro::Task<> AddFilesAsync();
    // Adds each file's pages at the insertion index, one undo step per file; navigate shows the page
    // when something was added; names, parallel to files, are the names shown for them. Whether any
    // file was added.
    [[nodiscard]] QCoro::Task<bool> AddFilesAsync(
        QStringList files, bool navigate, std::optional<QStringList> names = std::nullopt);
    // Opens path in the worker (asking for its password up to three times) and adds it to Sources;
    // none when the prompt was cancelled or the file could not be opened (reported).
    [[nodiscard]] QCoro::Task<SourcePointer> OpenSourceAsync(QString path, std::optional<QString> name);
    [[nodiscard]] QCoro::Task<> InterleaveAsync();
    [[nodiscard]] QCoro::Task<> InterleaveWithAsync(QString path);
    // Renders the missing thumbnails; requests during a pass collapse into one more pass. Paused while
    // a write or start-over runs.
    [[nodiscard]] QCoro::Task<> RenderThumbnailsAsync();
    [[nodiscard]] bool IsRenderingThumbnails() const { return m_thumbnailsRunning; }

    // Output.
    // Writes pages as a new PDF at path, checked in the worker before it takes the target's place;
    // the path, or none when refused or failed (reported).
    [[nodiscard]] QCoro::Task<std::optional<QString>> WriteAsync(
        std::vector<PagePointer> pages, QString path, bool overwriteAllowed);
    [[nodiscard]] QCoro::Task<> SaveAsAsync();
    [[nodiscard]] QCoro::Task<> ExtractSelectedAsync();
    [[nodiscard]] QCoro::Task<> SplitAsync();
    // Writes each group as a numbered part in folder, never replacing a file; stops at the first part
    // that fails. The paths written.
    [[nodiscard]] QCoro::Task<QStringList> SplitToAsync(QString folder, std::vector<Group> groups);
    // Applies the page tools' edits to the selected cards (or all); whether cards were changed.
    [[nodiscard]] QCoro::Task<bool> ApplyEditAsync();
    // Starts over: closes every source, deletes the intermediate files, empties cards and history.
    [[nodiscard]] QCoro::Task<> ClearAsync();

    // The suggested names of Save as and Extract, and the stem of split parts.
    [[nodiscard]] QString SaveAsName() const;
    [[nodiscard]] QString ExtractName() const;
    [[nodiscard]] QString SplitStem() const;

    [[nodiscard]] QCoro::Task<bool> HandleFilesDroppedAsync(QStringList paths) override;

    // The declared commands, by the names the view binds.
    [[nodiscard]] quorin::ui::commands::FeatureController *Commands() const;

Q_SIGNALS:
    void Refreshed();
    void IsBusyChanged();
    void BusyTextChanged();
    void InterleaveReverseChanged();
    void RibbonTabChanged();
    void RibbonCollapsedChanged();
    void RenderScalingChanged();

protected:
    void OnLanguageChanged() override;

private:
    friend class ThumbnailPause;

    void SetIsBusy(bool value);
    void SetBusyText(const QString &value);
    void RaiseCommands();
    void AppendSource(SourcePointer source);
    void RemoveSource(const OrganizerSource *source);
    [[nodiscard]] std::vector<quorin::pdfengine::PdfPagePlan> PlanOf(
        const std::vector<PagePointer> &pages, const std::vector<SourcePointer> &sources) const;
    [[nodiscard]] QCoro::Task<> RenderThumbnailAsync(PagePointer card);
    // Composes every card with the edits into a temporary file and opens it: the intermediate document,
    // or none when it failed (reported, the file removed).
    [[nodiscard]] QCoro::Task<std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument>> ComposeIntermediateAsync(
        std::vector<quorin::pdfengine::PdfPagePlan> plan, std::vector<quorin::pdfengine::PdfPageEdit> edits);
    void Report(quorin::ui::shell::NotificationSeverity severity, const QString &title, const QString &message) const;

    quorin::ui::hosting::QuorinContext &m_context;
    std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> m_worker;
    OpenInReader m_openInReader;
    std::vector<SourcePointer> m_sources;
    OrganizerPageList *m_pages; // child
    editing::PageEditOptions *m_edit; // child
    reader::SplitChoice *m_split; // child
    std::vector<State> m_undo;
    std::vector<State> m_redo;
    QPointer<OrganizerPage> m_lastClicked;
    bool m_thumbnailsRunning = false;
    bool m_thumbnailsAgain = false;
    int m_thumbnailPauses = 0;
    bool m_thumbnailsDeferred = false; // a pass stopped for a pause
    bool m_interleaveReverse = false;
    bool m_isBusy = false;
    QString m_busyText;
    int m_ribbonTab = 0;
    bool m_ribbonCollapsed = false;
    double m_renderScaling = 1.0;
    OrganizerCommands *m_commands; // child
};

} // namespace lumivelle::organizer
