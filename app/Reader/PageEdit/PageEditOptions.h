#pragma once

#include "engine/PdfPageSize.h"
#include "engine/edits/PdfPageEdit.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>
#include <variant>
#include <vector>

namespace quorin::ui {
class RelayCommand;
}

namespace lumivelle::editing {

// The tools of the page-tools panel, in the order of the hosts' buttons.
enum class PageTool { Crop = 0, Resize = 1, Numbers = 2, HeaderFooter = 3, Watermark = 4 };

// One page to change as the host sees it: its index in the document the edits apply to, its size in
// points as displayed (turned pages turned), and the file name the user knows it by.
struct PageTarget {
    int Index = 0;
    quorin::pdfengine::PdfPageSize DisplayedSize;
    std::optional<QString> FileName;
    friend bool operator==(const PageTarget &, const PageTarget &) = default;
};

// Why the settings give no edits, as texts ready to show.
struct EditProblem {
    QString Title;
    QString Message;
    friend bool operator==(const EditProblem &, const EditProblem &) = default;
};

using PageEdits = std::variant<std::vector<quorin::pdfengine::PdfPageEdit>, EditProblem>;

// The page-tools panel's model (crop, resize, page numbers, header and footer, watermark), owned by its
// host page: the settings of each tool, the scope texts the host keeps current, and BuildEdits, which
// turns the settings into the engine's page edits for the host's target pages. The numbers of the
// panel's boxes are stored as the boxes give them (a number, or nothing for a cleared box) and bounded
// only when edits are built. It touches no document, file or worker. UI thread only.
class PageEditOptions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by its host page")
    Q_PROPERTY(int toolIndex READ ToolIndex WRITE SetToolIndex NOTIFY ToolChanged)
    Q_PROPERTY(int tool READ ToolValue NOTIFY ToolChanged)
    Q_PROPERTY(bool isCropTool READ IsCropTool NOTIFY ToolChanged)
    Q_PROPERTY(bool isResizeTool READ IsResizeTool NOTIFY ToolChanged)
    Q_PROPERTY(bool isNumbersTool READ IsNumbersTool NOTIFY ToolChanged)
    Q_PROPERTY(bool isHeaderTool READ IsHeaderTool NOTIFY ToolChanged)
    Q_PROPERTY(bool isWatermarkTool READ IsWatermarkTool NOTIFY ToolChanged)
    Q_PROPERTY(bool isStampTool READ IsStampTool NOTIFY ToolChanged)
    Q_PROPERTY(bool isPositionTool READ IsPositionTool NOTIFY ToolChanged)
    Q_PROPERTY(QString toolTitle READ ToolTitle NOTIFY ToolTitleChanged)
    Q_PROPERTY(int scopeIndex READ ScopeIndex WRITE SetScopeIndex NOTIFY ScopeIndexChanged)
    Q_PROPERTY(bool isRangeScope READ IsRangeScope NOTIFY ScopeIndexChanged)
    Q_PROPERTY(QString selectedPagesText READ SelectedPagesText WRITE SetSelectedPagesText NOTIFY ScopeTextsChanged)
    Q_PROPERTY(QString scopeText READ ScopeText WRITE SetScopeText NOTIFY ScopeTextsChanged)
    Q_PROPERTY(bool showScopeChoice READ ShowScopeChoice WRITE SetShowScopeChoice NOTIFY ShowScopeChoiceChanged)
    Q_PROPERTY(bool hasScopeText READ HasScopeText NOTIFY ShowScopeChoiceChanged)
    Q_PROPERTY(bool isBusy READ IsBusy WRITE SetIsBusy NOTIFY IsBusyChanged)
    Q_PROPERTY(bool isIdle READ IsIdle NOTIFY IsBusyChanged)
    Q_PROPERTY(QObject *applyCommand READ ApplyCommand NOTIFY ApplyCommandChanged)
    Q_PROPERTY(bool cropAuto READ CropAuto WRITE SetCropAuto NOTIFY CropAutoChanged)
    Q_PROPERTY(bool cropMargins READ CropMargins WRITE SetCropMargins NOTIFY CropAutoChanged)
    Q_PROPERTY(int paperIndex READ PaperIndex WRITE SetPaperIndex NOTIFY PaperIndexChanged)
    Q_PROPERTY(bool isCustomPaper READ IsCustomPaper NOTIFY PaperIndexChanged)
    Q_PROPERTY(QStringList paperNames READ PaperNames NOTIFY PaperNamesChanged)
    Q_PROPERTY(int stampPosition READ StampPositionValue WRITE SetStampPositionValue NOTIFY PositionsChanged)
    Q_PROPERTY(bool atTopLeft READ AtTopLeft WRITE SetAtTopLeft NOTIFY PositionsChanged)
    Q_PROPERTY(bool atTopCenter READ AtTopCenter WRITE SetAtTopCenter NOTIFY PositionsChanged)
    Q_PROPERTY(bool atTopRight READ AtTopRight WRITE SetAtTopRight NOTIFY PositionsChanged)
    Q_PROPERTY(bool atBottomLeft READ AtBottomLeft WRITE SetAtBottomLeft NOTIFY PositionsChanged)
    Q_PROPERTY(bool atBottomCenter READ AtBottomCenter WRITE SetAtBottomCenter NOTIFY PositionsChanged)
    Q_PROPERTY(bool atBottomRight READ AtBottomRight WRITE SetAtBottomRight NOTIFY PositionsChanged)
    Q_PROPERTY(quorin::ui::RelayCommand *insertTokenCommand READ InsertTokenCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *numbersPresetCommand READ NumbersPresetCommand CONSTANT)
    // The plain settings, read by BuildEdits. Numbers are null while their box is empty.
    Q_PROPERTY(QString rangeText MEMBER m_rangeText NOTIFY SettingsChanged)
    Q_PROPERTY(QVariant cropPadding MEMBER m_cropPadding NOTIFY SettingsChanged)
    Q_PROPERTY(QVariant cropLeft MEMBER m_cropLeft NOTIFY SettingsChanged)
    Q_PROPERTY(QVariant cropTop MEMBER m_cropTop NOTIFY SettingsChanged)
    Q_PROPERTY(QVariant cropRight MEMBER m_cropRight NOTIFY SettingsChanged)
    Q_PROPERTY(QVariant cropBottom MEMBER m_cropBottom NOTIFY SettingsChanged)
    Q_PROPERTY(QVariant paperWidth MEMBER m_paperWidth NOTIFY SettingsChanged)
    Q_PROPERTY(QVariant paperHeight MEMBER m_paperHeight NOTIFY SettingsChanged)
    Q_PROPERTY(bool keepOrientation MEMBER m_keepOrientation NOTIFY SettingsChanged)
    Q_PROPERTY(QString numbersTemplate MEMBER m_numbersTemplate NOTIFY SettingsChanged)
    Q_PROPERTY(QVariant numbersStart MEMBER m_numbersStart NOTIFY SettingsChanged)
    Q_PROPERTY(QString headerTemplate MEMBER m_headerTemplate NOTIFY SettingsChanged)
    Q_PROPERTY(QString watermarkText MEMBER m_watermarkText NOTIFY SettingsChanged)
    Q_PROPERTY(QVariant stampFontSize MEMBER m_stampFontSize NOTIFY SettingsChanged)
    Q_PROPERTY(QVariant stampMargin MEMBER m_stampMargin NOTIFY SettingsChanged)
    Q_PROPERTY(QVariant watermarkFontSize MEMBER m_watermarkFontSize NOTIFY SettingsChanged)
    Q_PROPERTY(double watermarkOpacity MEMBER m_watermarkOpacity NOTIFY SettingsChanged)
    Q_PROPERTY(int watermarkAngleIndex MEMBER m_watermarkAngleIndex NOTIFY SettingsChanged)
    Q_PROPERTY(int watermarkColorIndex MEMBER m_watermarkColorIndex NOTIFY SettingsChanged)
    Q_MOC_INCLUDE("ui/RelayCommand.h")

public:
    static constexpr double PointsPerMm = 72 / 25.4;
    static constexpr std::array<double, 3> WatermarkAngles {0, 45, 90};
    static constexpr std::array<quint32, 3> WatermarkColors {0x6B6B6B, 0xD32F2F, 0x1E5AA8};
    static constexpr quint32 StampColor = 0x222222;
    static constexpr int ToolCount = 5;

    explicit PageEditOptions(QObject *parent = nullptr);

    [[nodiscard]] int ToolIndex() const { return m_toolIndex; }
    void SetToolIndex(int value);
    // ToolIndex clamped to the tools.
    [[nodiscard]] PageTool Tool() const;
    [[nodiscard]] int ToolValue() const { return static_cast<int>(Tool()); }
    [[nodiscard]] bool IsCropTool() const { return Tool() == PageTool::Crop; }
    [[nodiscard]] bool IsResizeTool() const { return Tool() == PageTool::Resize; }
    [[nodiscard]] bool IsNumbersTool() const { return Tool() == PageTool::Numbers; }
    [[nodiscard]] bool IsHeaderTool() const { return Tool() == PageTool::HeaderFooter; }
    [[nodiscard]] bool IsWatermarkTool() const { return Tool() == PageTool::Watermark; }
    [[nodiscard]] bool IsStampTool() const;
    [[nodiscard]] bool IsPositionTool() const { return IsNumbersTool() || IsHeaderTool(); }
    [[nodiscard]] QString ToolTitle() const;

    // 0 all pages, 1 the selected pages, 2 the pages of RangeText; the host applies it.
    [[nodiscard]] int ScopeIndex() const { return m_scopeIndex; }
    void SetScopeIndex(int value);
    [[nodiscard]] bool IsRangeScope() const { return m_scopeIndex == 2; }
    [[nodiscard]] const QString &RangeText() const { return m_rangeText; }
    [[nodiscard]] const QString &SelectedPagesText() const { return m_selectedPagesText; }
    void SetSelectedPagesText(const QString &value);
    [[nodiscard]] const QString &ScopeText() const { return m_scopeText; }
    void SetScopeText(const QString &value);
    [[nodiscard]] bool ShowScopeChoice() const { return m_showScopeChoice; }
    void SetShowScopeChoice(bool value);
    [[nodiscard]] bool HasScopeText() const { return !m_showScopeChoice; }
    [[nodiscard]] bool IsBusy() const { return m_isBusy; }
    void SetIsBusy(bool value);
    [[nodiscard]] bool IsIdle() const { return !m_isBusy; }
    // The host's command that applies the settings; set once by the host.
    [[nodiscard]] QObject *ApplyCommand() const { return m_applyCommand; }
    void SetApplyCommand(QObject *command);

    [[nodiscard]] bool CropAuto() const { return m_cropAuto; }
    void SetCropAuto(bool value);
    [[nodiscard]] bool CropMargins() const { return !m_cropAuto; }
    void SetCropMargins(bool value) { SetCropAuto(!value); }
    [[nodiscard]] int PaperIndex() const { return m_paperIndex; }
    void SetPaperIndex(int value);
    [[nodiscard]] bool IsCustomPaper() const;
    // The standard sizes' names, then the localised "Custom".
    [[nodiscard]] QStringList PaperNames() const;

    // The position of the numbers, or of the header and footer while that tool is active.
    [[nodiscard]] quorin::pdfengine::StampPosition StampPosition() const;
    void SetStampPosition(quorin::pdfengine::StampPosition value);
    [[nodiscard]] int StampPositionValue() const { return static_cast<int>(StampPosition()); }
    void SetStampPositionValue(int value);
    [[nodiscard]] bool AtTopLeft() const { return StampPosition() == quorin::pdfengine::StampPosition::TopLeft; }
    void SetAtTopLeft(bool value) { SetPosition(value, quorin::pdfengine::StampPosition::TopLeft); }
    [[nodiscard]] bool AtTopCenter() const { return StampPosition() == quorin::pdfengine::StampPosition::TopCenter; }
    void SetAtTopCenter(bool value) { SetPosition(value, quorin::pdfengine::StampPosition::TopCenter); }
    [[nodiscard]] bool AtTopRight() const { return StampPosition() == quorin::pdfengine::StampPosition::TopRight; }
    void SetAtTopRight(bool value) { SetPosition(value, quorin::pdfengine::StampPosition::TopRight); }
    [[nodiscard]] bool AtBottomLeft() const { return StampPosition() == quorin::pdfengine::StampPosition::BottomLeft; }
    void SetAtBottomLeft(bool value) { SetPosition(value, quorin::pdfengine::StampPosition::BottomLeft); }
    [[nodiscard]] bool AtBottomCenter() const
    {
        return StampPosition() == quorin::pdfengine::StampPosition::BottomCenter;
    }
    void SetAtBottomCenter(bool value) { SetPosition(value, quorin::pdfengine::StampPosition::BottomCenter); }
    [[nodiscard]] bool AtBottomRight() const
    {
        return StampPosition() == quorin::pdfengine::StampPosition::BottomRight;
    }
    void SetAtBottomRight(bool value) { SetPosition(value, quorin::pdfengine::StampPosition::BottomRight); }

    [[nodiscard]] quorin::ui::RelayCommand *InsertTokenCommand() const { return m_insertTokenCommand; }
    [[nodiscard]] quorin::ui::RelayCommand *NumbersPresetCommand() const { return m_numbersPresetCommand; }
    // Adds a token ("{n}") to the template of the current text tool, after a space unless it ends in one.
    void InsertToken(const QString &token);
    // Sets the numbers template of a preset: "word", "dash", "total", anything else plain "{n}".
    void NumbersPreset(const QString &preset);
    // The tool title and the paper names are read again after a change of language.
    void RaiseTexts();

    // The edits of the current tool for the targets, in the order given, or the problem that stops it.
    // today is the date the "{date}" token shows.
    [[nodiscard]] PageEdits BuildEdits(
        const std::vector<PageTarget> &targets, QDate today = QDate::currentDate()) const;

    // The unit rules: millimetres to points (nothing and negatives count as 0), and font sizes
    // (nothing takes the fallback) bounded to 4..400 points.
    [[nodiscard]] static double Mm(const QVariant &value);
    [[nodiscard]] static double Pt(const QVariant &value, double fallback);
    // The text of key, or fallback when it is empty.
    [[nodiscard]] static QString StampWord(const QString &key, const QString &fallback);

Q_SIGNALS:
    void ToolChanged();
    void ToolTitleChanged();
    void ScopeIndexChanged();
    void ScopeTextsChanged();
    void ShowScopeChoiceChanged();
    void IsBusyChanged();
    void ApplyCommandChanged();
    void CropAutoChanged();
    void PaperIndexChanged();
    void PaperNamesChanged();
    void PositionsChanged();
    void SettingsChanged();

private:
    void SetPosition(bool value, quorin::pdfengine::StampPosition position);
    [[nodiscard]] EditProblem Problem(const QString &messageKey, const QVariantList &args = {}) const;
    [[nodiscard]] PageEdits BuildCrop(const std::vector<PageTarget> &targets, const std::vector<int> &pages) const;
    [[nodiscard]] PageEdits BuildResize(const std::vector<PageTarget> &targets, const std::vector<int> &pages) const;
    [[nodiscard]] PageEdits BuildStamps(const std::vector<PageTarget> &targets, QDate today) const;
    [[nodiscard]] QString ToolTemplate() const;

    int m_toolIndex = 0;
    int m_scopeIndex = 0;
    QString m_rangeText;
    QString m_scopeText;
    QString m_selectedPagesText;
    bool m_showScopeChoice = false;
    bool m_isBusy = false;
    QPointer<QObject> m_applyCommand;
    bool m_cropAuto = true;
    QVariant m_cropPadding = 5.0;
    QVariant m_cropLeft = 10.0;
    QVariant m_cropTop = 10.0;
    QVariant m_cropRight = 10.0;
    QVariant m_cropBottom = 10.0;
    int m_paperIndex = 0;
    QVariant m_paperWidth = 210.0;
    QVariant m_paperHeight = 297.0;
    bool m_keepOrientation = true;
    QString m_numbersTemplate = QStringLiteral("{n} / {total}");
    QVariant m_numbersStart = 1.0;
    QString m_headerTemplate = QStringLiteral("{file}");
    QString m_watermarkText;
    QVariant m_stampFontSize = 10.0;
    QVariant m_stampMargin = 10.0;
    QVariant m_watermarkFontSize = 60.0;
    double m_watermarkOpacity = 30;
    int m_watermarkAngleIndex = 1;
    int m_watermarkColorIndex = 1;
    quorin::pdfengine::StampPosition m_numbersPosition = quorin::pdfengine::StampPosition::BottomCenter;
    quorin::pdfengine::StampPosition m_headerPosition = quorin::pdfengine::StampPosition::TopLeft;
    quorin::ui::RelayCommand *m_insertTokenCommand; // child
    quorin::ui::RelayCommand *m_numbersPresetCommand; // child
};

} // namespace lumivelle::editing
