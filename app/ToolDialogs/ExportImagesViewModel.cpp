/*
 * Collects the choices for exporting pages as pictures and turns them into an engine request. The
 * setters store values as given, and Request brings the format and resolution indexes into range
 * when it builds the result. Scope and range text also decide whether there is a problem, which is
 * worked out afresh on each call and blocks the export command while it lasts.
 */
#include "app/ToolDialogs/ExportImagesViewModel.h"

#include "engine/PdfPageRange.h"
#include "platform/localization/Localizer.h"
#include "ui/RelayCommand.h"

#include <algorithm>

namespace lumivelle::tooldialogs {

using quorin::pdfengine::creation::PdfImageExportRequest;
using quorin::pdfengine::creation::PdfImageFormat;

ExportImagesViewModel::ExportImagesViewModel(int pageCount, int currentPage, QObject *parent)
    : QObject(parent)
    , m_pageCount(pageCount)
    , m_currentPage(currentPage)
    , m_exportCommand(new quorin::ui::RelayCommand(
          [this] {
              // Set before the signal, so whoever handles the close already sees the outcome.
              m_accepted = true;
              Q_EMIT closeRequested();
          },
          [this] { return !HasProblem(); }, this))
    , m_cancelCommand(new quorin::ui::RelayCommand([this] { Q_EMIT closeRequested(); }, this))
{ }

void ExportImagesViewModel::SetFormatIndex(int value)
{
    if (m_formatIndex != value) {
        m_formatIndex = value;
        Q_EMIT FormatIndexChanged();
    }
}

void ExportImagesViewModel::SetResolutionIndex(int value)
{
    if (m_resolutionIndex != value) {
        m_resolutionIndex = value;
        Q_EMIT ResolutionIndexChanged();
    }
}

void ExportImagesViewModel::SetQuality(std::optional<double> value)
{
    if (m_quality != value) {
        m_quality = value;
        Q_EMIT QualityChanged();
    }
}

QVariant ExportImagesViewModel::QualityValue() const
{
    return m_quality ? QVariant(*m_quality) : QVariant();
}

void ExportImagesViewModel::SetQualityValue(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // An empty or non-numeric box stores no quality, and Request then falls back to
    // DefaultQuality.
    SetQuality(value.isNull() || !ok ? std::nullopt : std::optional<double>(number));
}

void ExportImagesViewModel::SetScopeIndex(int value)
{
    if (m_scopeIndex != value) {
        m_scopeIndex = value;
        Q_EMIT ScopeIndexChanged();
        // Switching away from the range scope lifts a range error, and switching back can restore
        // it, though the text is unchanged.
        RaiseProblem();
    }
}

void ExportImagesViewModel::SetRangeText(const QString &value)
{
    if (m_rangeText != value) {
        m_rangeText = value;
        Q_EMIT RangeTextChanged();
        RaiseProblem();
    }
}

void ExportImagesViewModel::RaiseProblem()
{
    Q_EMIT ProblemChanged();
    // The command's condition is HasProblem, so it must be asked again together with the signal.
    m_exportCommand->RaiseCanExecuteChanged();
}

QString ExportImagesViewModel::Problem() const
{
    std::vector<int> pages;
    // Only the success of the parse matters here; Request parses again for the pages themselves.
    if (!IsRange() || quorin::pdfengine::PdfPageRange::TryParse(m_rangeText, m_pageCount, pages)) {
        return {};
    }
    return quorin::localization::Localizer::Current().Format(QStringLiteral("pdf.edit.rangeInvalid"), {m_pageCount});
}

PdfImageExportRequest ExportImagesViewModel::Request() const
{
    PdfImageExportRequest request;
    if (m_scopeIndex == 1) {
        // The engine counts pages from 0, so current page 5 is requested as 4.
        request.Pages = {m_currentPage - 1};
    } else if (IsRange()) {
        std::vector<int> pages;
        if (quorin::pdfengine::PdfPageRange::TryParse(m_rangeText, m_pageCount, pages)) {
            request.Pages = std::move(pages);
        }
    }
    // The cast relies on the enum following the dialog's list order; clamping keeps it within the
    // four choices.
    request.Format = static_cast<PdfImageFormat>(std::clamp(m_formatIndex, 0, 3));
    // Index 1 gives 150 dpi, and 9 is clamped to 3, giving 600.
    request.Dpi = Resolutions.at(static_cast<std::size_t>(std::clamp(m_resolutionIndex, 0, 3)));
    // Truncated towards zero, as the quality box shows whole numbers.
    request.Quality = static_cast<int>(m_quality.value_or(DefaultQuality));
    return request;
}

} // namespace lumivelle::tooldialogs
