#pragma once

#include "engine/creation/PdfImageExportRequest.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>

namespace quorin::ui {
class RelayCommand;
}

namespace lumivelle::tooldialogs {

// The export-images dialog: picture format, resolution, quality and pages of an export of the open
// document's pages as picture files. Its outcome is Accepted and Request, read once the window has
// closed. UI thread only.
class ExportImagesViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the reader")
    Q_PROPERTY(int pageCount READ PageCount CONSTANT)
    Q_PROPERTY(int formatIndex READ FormatIndex WRITE SetFormatIndex NOTIFY FormatIndexChanged)
    Q_PROPERTY(bool hasQuality READ HasQuality NOTIFY FormatIndexChanged)
    Q_PROPERTY(int resolutionIndex READ ResolutionIndex WRITE SetResolutionIndex NOTIFY ResolutionIndexChanged)
    Q_PROPERTY(QVariant quality READ QualityValue WRITE SetQualityValue NOTIFY QualityChanged)
    Q_PROPERTY(int scopeIndex READ ScopeIndex WRITE SetScopeIndex NOTIFY ScopeIndexChanged)
    Q_PROPERTY(bool isRange READ IsRange NOTIFY ScopeIndexChanged)
    Q_PROPERTY(QString rangeText READ RangeText WRITE SetRangeText NOTIFY RangeTextChanged)
    Q_PROPERTY(QString problem READ Problem NOTIFY ProblemChanged)
    Q_PROPERTY(bool hasProblem READ HasProblem NOTIFY ProblemChanged)
    Q_PROPERTY(quorin::ui::RelayCommand *exportCommand READ ExportCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *cancelCommand READ CancelCommand CONSTANT)
    Q_MOC_INCLUDE("ui/RelayCommand.h")

public:
    // Dots per inch of the resolution choices, in list order.
    static constexpr std::array<double, 4> Resolutions {72, 150, 300, 600};
    static constexpr int DefaultQuality = 90;

    // currentPage is 1-based.
    ExportImagesViewModel(int pageCount, int currentPage, QObject *parent = nullptr);

    [[nodiscard]] int PageCount() const { return m_pageCount; }
    // 0 PNG, 1 JPEG, 2 WebP, 3 TIFF.
    [[nodiscard]] int FormatIndex() const { return m_formatIndex; }
    void SetFormatIndex(int value);
    // JPEG and WebP have a quality.
    [[nodiscard]] bool HasQuality() const { return m_formatIndex == 1 || m_formatIndex == 2; }
    [[nodiscard]] int ResolutionIndex() const { return m_resolutionIndex; }
    void SetResolutionIndex(int value);
    // 1 to 100, or none (then DefaultQuality).
    [[nodiscard]] std::optional<double> Quality() const { return m_quality; }
    void SetQuality(std::optional<double> value);
    [[nodiscard]] QVariant QualityValue() const;
    void SetQualityValue(const QVariant &value);
    // 0 every page, 1 the current page, 2 a page range.
    [[nodiscard]] int ScopeIndex() const { return m_scopeIndex; }
    void SetScopeIndex(int value);
    [[nodiscard]] bool IsRange() const { return m_scopeIndex == 2; }
    [[nodiscard]] const QString &RangeText() const { return m_rangeText; }
    void SetRangeText(const QString &value);
    // The range message while a typed range does not parse; empty otherwise.
    [[nodiscard]] QString Problem() const;
    [[nodiscard]] bool HasProblem() const { return !Problem().isEmpty(); }

    // Built from the current choices on every call; no pages means every page.
    [[nodiscard]] quorin::pdfengine::creation::PdfImageExportRequest Request() const;

    [[nodiscard]] bool Accepted() const { return m_accepted; }
    [[nodiscard]] quorin::ui::RelayCommand *ExportCommand() const { return m_exportCommand; }
    [[nodiscard]] quorin::ui::RelayCommand *CancelCommand() const { return m_cancelCommand; }

Q_SIGNALS:
    void FormatIndexChanged();
    void ResolutionIndexChanged();
    void QualityChanged();
    void ScopeIndexChanged();
    void RangeTextChanged();
    void ProblemChanged();
    void closeRequested();

private:
    void RaiseProblem();

    int m_pageCount;
    int m_currentPage;
    int m_formatIndex = 0;
    int m_resolutionIndex = 1;
    std::optional<double> m_quality = DefaultQuality;
    int m_scopeIndex = 0;
    QString m_rangeText;
    bool m_accepted = false;
    quorin::ui::RelayCommand *m_exportCommand; // child of this model
    quorin::ui::RelayCommand *m_cancelCommand; // child of this model
};

} // namespace lumivelle::tooldialogs
