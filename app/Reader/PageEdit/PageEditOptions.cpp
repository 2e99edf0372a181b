/*
 * Keeps the choices made for the page tools (crop, resize, numbers, header, watermark) and turns
 * them into engine edits. BuildEdits is the way out: it hands the target pages to the builder of
 * the current tool, which returns either a list of edits or a problem with localized text. The
 * choices are stored as entered and are checked, clamped and converted to points only when edits
 * are built. Numbers, header and watermark share one builder and differ in their template and
 * style.
 */
#include "app/Reader/PageEdit/PageEditOptions.h"

#include "engine/PdfPaperSize.h"
#include "platform/localization/Localizer.h"
#include "ui/RelayCommand.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace lumivelle::editing {

namespace {

using quorin::localization::Localizer;
using quorin::pdfengine::PdfCropEdit;
using quorin::pdfengine::PdfPageEdit;
using quorin::pdfengine::PdfPaperSize;
using quorin::pdfengine::PdfResizeEdit;
using quorin::pdfengine::PdfTextStampEdit;
using quorin::pdfengine::StampPosition;

// The smallest width or height a manual crop may leave of a page.
constexpr double minCroppedSide = 18;
// Both bounds are in points and apply to width and height alike: 36 is half an inch, 14400 is 200
// inches.
constexpr double minPaperSide = 36;
constexpr double maxPaperSide = 14400;
// Limits the start number in both directions, which leaves ample room in an int for the page
// positions added to it.
constexpr double maxStartNumber = 1000000;
// The padding of a manual crop, in points.
constexpr double manualCropPadding = 12;

// ToolTitle picks the key by the tool's number, so the order here matters.
constexpr std::array<const char *, PageEditOptions::ToolCount> toolTitleKeys {
    "pdf.edit.crop", "pdf.edit.resize", "pdf.edit.numbers", "pdf.edit.header", "pdf.edit.watermark"};

// A box's value: a number, or nothing for a cleared box (null, empty text or text that is no number).
std::optional<double> Number(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    return value.isNull() || !ok ? std::nullopt : std::optional(number);
}

// An index out of range gives the nearest end: with five entries, -1 reads entry 0 and 9 reads
// entry 4. The table must not be empty, or the upper bound would fall below the lower.
template<typename Table>
auto Entry(const Table &table, int index)
{
    return table.at(static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(table.size()) - 1)));
}

} // namespace

// The watermark's default word is looked up once, here; RaiseTexts does not renew it.
PageEditOptions::PageEditOptions(QObject *parent)
    : QObject(parent)
    , m_watermarkText(StampWord(QStringLiteral("pdf.edit.watermark.default"), QStringLiteral("CONFIDENTIAL")))
    , m_insertTokenCommand(
          new quorin::ui::RelayCommand([this](const QVariant &token) { InsertToken(token.toString()); }, this))
    , m_numbersPresetCommand(
          new quorin::ui::RelayCommand([this](const QVariant &preset) { NumbersPreset(preset.toString()); }, this))
{ }

// The title and the stamp position are both computed from the tool, so their signals go out with
// the tool's own.
void PageEditOptions::SetToolIndex(int value)
{
    if (m_toolIndex == value) {
        return;
    }
    m_toolIndex = value;
    Q_EMIT ToolChanged();
    Q_EMIT ToolTitleChanged();
    Q_EMIT PositionsChanged();
}

// The index is stored as given and clamped on reading, so -1 acts as tool 0.
PageTool PageEditOptions::Tool() const
{
    return static_cast<PageTool>(std::clamp(m_toolIndex, 0, ToolCount - 1));
}

bool PageEditOptions::IsStampTool() const
{
    return IsNumbersTool() || IsHeaderTool() || IsWatermarkTool();
}

QString PageEditOptions::ToolTitle() const
{
    return Localizer::Current().Get(QString::fromLatin1(Entry(toolTitleKeys, ToolValue())));
}

void PageEditOptions::SetScopeIndex(int value)
{
    if (m_scopeIndex == value) {
        return;
    }
    m_scopeIndex = value;
    Q_EMIT ScopeIndexChanged();
}

void PageEditOptions::SetSelectedPagesText(const QString &value)
{
    if (m_selectedPagesText == value) {
        return;
    }
    m_selectedPagesText = value;
    Q_EMIT ScopeTextsChanged();
}

void PageEditOptions::SetScopeText(const QString &value)
{
    if (m_scopeText == value) {
        return;
    }
    m_scopeText = value;
    Q_EMIT ScopeTextsChanged();
}

void PageEditOptions::SetShowScopeChoice(bool value)
{
    if (m_showScopeChoice == value) {
        return;
    }
    m_showScopeChoice = value;
    Q_EMIT ShowScopeChoiceChanged();
}

void PageEditOptions::SetIsBusy(bool value)
{
    if (m_isBusy == value) {
        return;
    }
    m_isBusy = value;
    Q_EMIT IsBusyChanged();
}

void PageEditOptions::SetApplyCommand(QObject *command)
{
    if (m_applyCommand == command) {
        return;
    }
    m_applyCommand = command;
    Q_EMIT ApplyCommandChanged();
}

void PageEditOptions::SetCropAuto(bool value)
{
    if (m_cropAuto == value) {
        return;
    }
    m_cropAuto = value;
    Q_EMIT CropAutoChanged();
}

void PageEditOptions::SetPaperIndex(int value)
{
    if (m_paperIndex == value) {
        return;
    }
    m_paperIndex = value;
    Q_EMIT PaperIndexChanged();
}

bool PageEditOptions::IsCustomPaper() const
{
    // The index just past the standard sizes is the custom entry, which PaperNames appends last;
    // the two must agree.
    return m_paperIndex >= static_cast<int>(PdfPaperSize::Standard().size());
}

QStringList PageEditOptions::PaperNames() const
{
    QStringList names;
    for (const PdfPaperSize &size : PdfPaperSize::Standard()) {
        names.append(size.Name);
    }
    names.append(Localizer::Current().Get(QStringLiteral("pdf.edit.resize.custom")));
    return names;
}

// The header keeps a position of its own. Every other tool reads the numbers' position, though for
// a watermark BuildStamps sets the centre instead.
StampPosition PageEditOptions::StampPosition() const
{
    return IsHeaderTool() ? m_headerPosition : m_numbersPosition;
}

// Writes the field that StampPosition() reads for the current tool, so the tool must be set first.
// The signal goes out even when the value stays the same.
void PageEditOptions::SetStampPosition(quorin::pdfengine::StampPosition value)
{
    (IsHeaderTool() ? m_headerPosition : m_numbersPosition) = value;
    Q_EMIT PositionsChanged();
}

// Numbers outside the range from TopLeft to BottomRight are ignored, as casting them would store a
// position the enum does not name.
void PageEditOptions::SetStampPositionValue(int value)
{
    using Position = quorin::pdfengine::StampPosition;
    if (value >= static_cast<int>(Position::TopLeft) && value <= static_cast<int>(Position::BottomRight)) {
        SetStampPosition(static_cast<quorin::pdfengine::StampPosition>(value));
    }
}

// Clearing a position does nothing: only the one being switched on is stored, so the order in
// which a group of buttons reports its changes does not matter.
void PageEditOptions::SetPosition(bool value, quorin::pdfengine::StampPosition position)
{
    if (value) {
        SetStampPosition(position);
    }
}

QString PageEditOptions::ToolTemplate() const
{
    switch (Tool()) {
    case PageTool::Numbers:
        return m_numbersTemplate;
    case PageTool::HeaderFooter:
        return m_headerTemplate;
    case PageTool::Watermark:
        return m_watermarkText;
    case PageTool::Crop:
    case PageTool::Resize:
        break;
    }
    return {};
}

// The text is written through the property's name, so its setter runs as for typed text. The names
// must match the declared properties: for an unknown name Qt makes a dynamic property and the
// template stays as it was.
void PageEditOptions::InsertToken(const QString &token)
{
    const char *property = IsNumbersTool() ? "numbersTemplate"
        : IsHeaderTool()                   ? "headerTemplate"
        : IsWatermarkTool()                ? "watermarkText"
                                           : nullptr;
    if (property == nullptr) {
        return;
    }
    const QString current = ToolTemplate();
    // "Page" with "{n}" becomes "Page {n}"; an empty text or one that already ends in a space gets
    // no extra space.
    const QString separator = current.isEmpty() || current.endsWith(u' ') ? QString() : QStringLiteral(" ");
    setProperty(property, current + separator + token);
}

// Replaces the whole template. Any preset other than "word", "dash" and "total" gives the bare
// "{n}".
void PageEditOptions::NumbersPreset(const QString &preset)
{
    QString text = QStringLiteral("{n}");
    if (preset == QStringLiteral("word")) {
        text = StampWord(QStringLiteral("pdf.edit.numbers.word"), QStringLiteral("Page")) + QStringLiteral(" {n}");
    } else if (preset == QStringLiteral("dash")) {
        text = QStringLiteral("\u2013 {n} \u2013");
    } else if (preset == QStringLiteral("total")) {
        text = QStringLiteral("{n} / {total}");
    }
    setProperty("numbersTemplate", text);
}

// These texts are fetched from the localizer on each read, so announcing them is enough to have
// them shown in the current language.
void PageEditOptions::RaiseTexts()
{
    Q_EMIT ToolTitleChanged();
    Q_EMIT PaperNamesChanged();
}

// A cleared box and a negative number both count as 0.
double PageEditOptions::Mm(const QVariant &value)
{
    return std::max(Number(value).value_or(0), 0.0) * PointsPerMm;
}

// The fallback stands in for a cleared box only: with a fallback of 60, an empty box gives 60, 2
// gives 4 and 1000 gives 400.
double PageEditOptions::Pt(const QVariant &value, double fallback)
{
    return std::clamp(Number(value).value_or(fallback), 4.0, 400.0);
}

QString PageEditOptions::StampWord(const QString &key, const QString &fallback)
{
    const QString text = Localizer::Current().Get(key);
    return text.isEmpty() ? fallback : text;
}

EditProblem PageEditOptions::Problem(const QString &messageKey, const QVariantList &args) const
{
    const Localizer &texts = Localizer::Current();
    return {texts.Get(QStringLiteral("pdf.edit.failed")), texts.Format(messageKey, args)};
}

// Refusing an empty list here lets the builders count on at least one target. The page list keeps
// the targets' order and repeats.
PageEdits PageEditOptions::BuildEdits(const std::vector<PageTarget> &targets, QDate today) const
{
    if (targets.empty()) {
        return Problem(QStringLiteral("pdf.edit.noPages"));
    }
    std::vector<int> pages;
    pages.reserve(targets.size());
    for (const PageTarget &target : targets) {
        pages.push_back(target.Index);
    }
    switch (Tool()) {
    case PageTool::Crop:
        return BuildCrop(targets, pages);
    case PageTool::Resize:
        return BuildResize(targets, pages);
    case PageTool::Numbers:
    case PageTool::HeaderFooter:
    case PageTool::Watermark:
        break;
    }
    return BuildStamps(targets, today);
}

PageEdits PageEditOptions::BuildCrop(const std::vector<PageTarget> &targets, const std::vector<int> &pages) const
{
    // Automatic cropping sends zero margins with the flag set and the padding from its box; the
    // manual margins are not read.
    if (m_cropAuto) {
        return std::vector<PdfPageEdit> {PdfCropEdit {pages, 0, 0, 0, 0, true, Mm(m_cropPadding)}};
    }
    const double left = Mm(m_cropLeft);
    const double top = Mm(m_cropTop);
    const double right = Mm(m_cropRight);
    const double bottom = Mm(m_cropBottom);
    // One page that is too small refuses the whole crop, so no edit covers just some of the pages.
    // On a page 100 points wide, margins of 50 and 40 leave 10, below the 18 required. The message
    // counts pages from 1.
    for (const PageTarget &target : targets) {
        if (target.DisplayedSize.Width - left - right < minCroppedSide
            || target.DisplayedSize.Height - top - bottom < minCroppedSide) {
            return Problem(QStringLiteral("pdf.edit.crop.tooLarge"), {target.Index + 1});
        }
    }
    return std::vector<PdfPageEdit> {PdfCropEdit {pages, left, top, right, bottom, false, manualCropPadding}};
}

PageEdits PageEditOptions::BuildResize(const std::vector<PageTarget> &targets, const std::vector<int> &pages) const
{
    const std::vector<PdfPaperSize> &standard = PdfPaperSize::Standard();
    double width = 0;
    double height = 0;
    // Testing for custom paper first also proves that the index lies below the number of standard
    // sizes, which the lookups in the next branch need.
    if (IsCustomPaper()) {
        width = Mm(m_paperWidth);
        height = Mm(m_paperHeight);
    } else if (m_paperIndex >= 0) {
        width = standard.at(static_cast<std::size_t>(m_paperIndex)).Width;
        height = standard.at(static_cast<std::size_t>(m_paperIndex)).Height;
    }
    // A negative index (no paper chosen) leaves the size at 0, which the bounds refuse.
    const auto outside = [](double side) { return side < minPaperSide || side > maxPaperSide; };
    if (outside(width) || outside(height)) {
        return Problem(QStringLiteral("pdf.edit.resize.invalid"));
    }
    if (!m_keepOrientation) {
        return std::vector<PdfPageEdit> {PdfResizeEdit {pages, width, height}};
    }
    // To keep each page's orientation, the paper is turned to suit the page: for 595 by 842,
    // upright pages get 595 by 842 and landscape ones 842 by 595. This takes up to two edits, one
    // for each orientation.
    const double shortSide = std::min(width, height);
    const double longSide = std::max(width, height);
    std::vector<int> landscape;
    for (const PageTarget &target : targets) {
        // The size as displayed decides, and a square page counts as portrait.
        if (target.DisplayedSize.Width > target.DisplayedSize.Height) {
            landscape.push_back(target.Index);
        }
    }
    const std::set<int> landscapeSet(landscape.cbegin(), landscape.cend());
    std::vector<int> portrait;
    std::set<int> seen;
    for (const int page : pages) {
        // Leaves out pages already in the landscape list and takes a repeated page once.
        if (!landscapeSet.contains(page) && seen.insert(page).second) {
            portrait.push_back(page);
        }
    }
    std::vector<PdfPageEdit> edits;
    // A group without pages adds no edit.
    if (!portrait.empty()) {
        edits.emplace_back(PdfResizeEdit {portrait, shortSide, longSide});
    }
    if (!landscape.empty()) {
        edits.emplace_back(PdfResizeEdit {landscape, longSide, shortSide});
    }
    return edits;
}

PageEdits PageEditOptions::BuildStamps(const std::vector<PageTarget> &targets, QDate today) const
{
    const QString text = ToolTemplate().trimmed();
    // The template is trimmed first, so one of spaces only is refused too.
    if (text.isEmpty()) {
        return Problem(QStringLiteral("pdf.edit.noText"));
    }
    const QString date = today.toString(QStringLiteral("yyyy-MM-dd"));
    // Without the {file} token every target gets the same empty name below, so all pages fall into
    // a single run.
    const bool usesFile = text.contains(QStringLiteral("{file}"));
    // A cleared box starts at 1, and fractions are cut towards zero: 2.7 gives 2 and -2.7 gives
    // -2.
    const double start = std::trunc(std::clamp(Number(m_numbersStart).value_or(1), -maxStartNumber, maxStartNumber));
    const bool watermark = IsWatermarkTool();

    PdfTextStampEdit style;
    style.Template = text;
    style.Date = date;
    if (watermark) {
        style.Position = quorin::pdfengine::StampPosition::Center;
        style.FontSize = Pt(m_watermarkFontSize, 60);
        style.Margin = 0;
        style.Color = Entry(WatermarkColors, m_watermarkColorIndex);
        // The option is a percentage: 30 becomes 0.3, and anything under 5 is raised to 0.05 so
        // that the mark does not vanish.
        style.Opacity = std::clamp(m_watermarkOpacity / 100, 0.05, 1.0);
        style.Rotation = Entry(WatermarkAngles, m_watermarkAngleIndex);
    } else {
        style.Position = StampPosition();
        style.FontSize = Pt(m_stampFontSize, 10);
        style.Margin = Mm(m_stampMargin);
        style.Color = StampColor;
        style.Opacity = 1;
        style.Rotation = 0;
    }

    // One edit per run of consecutive targets from the same file, numbered on from the run before.
    std::vector<PdfPageEdit> edits;
    // Unset until the first run opens, which tells "no run yet" from a run with an empty file
    // name. The first target therefore always adds an edit, and edits.back() below has something
    // to return.
    std::optional<QString> runFile;
    for (std::size_t position = 0; position < targets.size(); ++position) {
        const QString file = usesFile ? targets[position].FileName.value_or(QString()) : QString();
        // Only neighbours are joined: files A, B, A give three runs.
        if (!runFile || *runFile != file) {
            PdfTextStampEdit run = style;
            // The number follows the place in the whole target list: with a start of 5 and files
            // A, A, B, the run for A starts at 5 and the run for B at 7.
            run.StartNumber = static_cast<int>(start) + static_cast<int>(position);
            run.FileName = file;
            edits.emplace_back(std::move(run));
            runFile = file;
        }
        std::get<PdfTextStampEdit>(edits.back()).Pages.push_back(targets[position].Index);
    }
    return edits;
}

} // namespace lumivelle::editing
