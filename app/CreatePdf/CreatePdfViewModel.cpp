/*
 * Collects the inputs for a new document of blank pages, pictures or text, and turns those of the
 * chosen kind into one request when Create runs. Setters signal only real changes, and a change
 * that affects CanCreate also refreshes the create command. Previews and text files are read on
 * the thread pool, and the code checks after the wait that its target still exists. Create fills
 * the result before it asks for the window to close, Cancel only asks, and Release belongs after
 * the closing.
 */
#include "app/CreatePdf/CreatePdfViewModel.h"

#include "app/CreatePdf/CreateImageItem.h"
#include "engine/PdfPaperSize.h"
#include "platform/core/Errors.h"
#include "platform/core/RunOnPool.h"
#include "platform/localization/Localizer.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/OptionalNumber.h"
#include "ui/RelayCommand.h"
#include "ui/SafetyNet.h"
#include "ui/services/IDialogService.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace lumivelle::creation {

namespace {

using quorin::localization::Localizer;
using quorin::pdfengine::PdfPaperSize;
namespace OptionalNumber = quorin::ui::OptionalNumber;

// An index out of range is pulled to the nearest end, so -1 gives the first paper. The list must
// not be empty, since clamp needs an upper bound that is not below the lower one. The reference
// points into the list that Standard() returns.
const PdfPaperSize &PaperAt(int index)
{
    const std::vector<PdfPaperSize> &papers = PdfPaperSize::Standard();
    return papers.at(static_cast<size_t>(std::clamp(index, 0, static_cast<int>(papers.size()) - 1)));
}

// A margin box's millimetres as points; empty and negative count as 0.
double MarginPoints(const std::optional<double> &millimetres)
{
    // For example, 10 mm becomes 10 * 72 / 25.4, about 28.35 points.
    return std::max(0.0, millimetres.value_or(0)) * CreatePdfViewModel::PointsPerMm;
}

// Two empty values are the same, but empty and 0 are not, so clearing a box that held 0 still
// signals a change.
bool SameNumber(const std::optional<double> &a, const std::optional<double> &b)
{
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

// The picture scaled to the preview width; a null image when it cannot be read.
QImage DecodeThumbnail(const QString &path)
{
    QImageReader reader(path);
    // Applies the orientation stored in the file before scaling, so the preview width is that of
    // the upright picture: one read as 3000 by 4000 becomes 96 by 128.
    reader.setAutoTransform(true);
    const QImage full = reader.read();
    return full.isNull() ? QImage() : full.scaledToWidth(CreatePdfViewModel::ThumbnailWidth, Qt::SmoothTransformation);
}

// Runs on a pool thread, so it works from the path alone and reports failure by throwing; the
// exception surfaces where the task is awaited.
QString ReadText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw quorin::core::IOException(QStringLiteral("The file could not be read: %1").arg(file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    // A byte-order mark decides the encoding; without one the text is UTF-8.
    QStringDecoder decoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    return decoder.decode(bytes);
}

} // namespace

// The list and the commands are children of this model and are deleted with it, which is what lets
// their callbacks hold a plain this. The remove and move commands share one condition, refreshed
// by RaiseSelectionCommands. The create command depends on CanCreate, so code that changes the
// kind, the pictures or the text has to refresh it.
CreatePdfViewModel::CreatePdfViewModel(quorin::ui::services::IDialogService &dialogs, QObject *parent)
    : QObject(parent)
    , m_dialogs(dialogs)
    , m_images(new quorin::ui::ObjectListModel<CreateImageItem>(this))
    , m_addImagesCommand(new quorin::ui::AsyncRelayCommand([this](std::stop_token) { return AddImagesAsync(); }, this))
    , m_removeImageCommand(
          new quorin::ui::RelayCommand([this] { RemoveImage(); }, [this] { return m_selectedImage != nullptr; }, this))
    , m_moveImageUpCommand(
          new quorin::ui::RelayCommand([this] { MoveImage(-1); }, [this] { return m_selectedImage != nullptr; }, this))
    , m_moveImageDownCommand(
          new quorin::ui::RelayCommand([this] { MoveImage(1); }, [this] { return m_selectedImage != nullptr; }, this))
    , m_openTextFileCommand(
          new quorin::ui::AsyncRelayCommand([this](std::stop_token) { return OpenTextFileAsync(); }, this))
    , m_createCommand(new quorin::ui::RelayCommand([this] { Create(); }, [this] { return CanCreate(); }, this))
    , m_cancelCommand(new quorin::ui::RelayCommand([this] { Cancel(); }, this))
{ }

CreatePdfViewModel::~CreatePdfViewModel() = default;

void CreatePdfViewModel::SetKindIndex(int value)
{
    if (m_kindIndex == value) {
        return;
    }
    m_kindIndex = value;
    Q_EMIT KindIndexChanged();
    // CanCreate tests different inputs for each kind, so its answer can change here although no
    // input did.
    m_createCommand->RaiseCanExecuteChanged();
}

QString CreatePdfViewModel::KindTitle() const
{
    // An index other than 1 or 2 gets the blank title, in line with Create, which makes blank
    // pages for it.
    const char *key = IsImages() ? "pdf.create.images" : IsText() ? "pdf.create.text" : "pdf.create.blank";
    return quorin::localization::Text(key);
}

QStringList CreatePdfViewModel::PaperNames()
{
    QStringList names;
    for (const PdfPaperSize &paper : PdfPaperSize::Standard()) {
        names.append(paper.Name);
    }
    return names;
}

void CreatePdfViewModel::SetPaperIndex(int value)
{
    if (m_paperIndex != value) {
        // Stored as given, even when out of range; PaperAt clamps it when Create runs.
        m_paperIndex = value;
        Q_EMIT PaperIndexChanged();
    }
}

void CreatePdfViewModel::SetLandscape(bool value)
{
    if (m_landscape != value) {
        m_landscape = value;
        Q_EMIT LandscapeChanged();
    }
}

void CreatePdfViewModel::SetPageCount(std::optional<double> value)
{
    if (!SameNumber(m_pageCount, value)) {
        m_pageCount = value;
        Q_EMIT PageCountChanged();
    }
}

QVariant CreatePdfViewModel::PageCountValue() const
{
    return OptionalNumber::ToVariant(m_pageCount);
}

void CreatePdfViewModel::SetPageCountValue(const QVariant &value)
{
    // Goes through the typed setter, so a value from QML meets the same change test as one set
    // from C++.
    SetPageCount(OptionalNumber::FromVariant(value));
}

void CreatePdfViewModel::SetSelectedImage(CreateImageItem *value)
{
    // Null clears the selection, but an item that is not in the list is ignored. RemoveImage and
    // MoveImage rely on this when they use the selection's index without checking it.
    if (m_selectedImage == value || (value != nullptr && m_images->IndexOf(value) < 0)) {
        return;
    }
    m_selectedImage = value;
    Q_EMIT SelectedImageChanged();
    RaiseSelectionCommands();
}

int CreatePdfViewModel::SelectedIndex() const
{
    return m_selectedImage ? m_images->IndexOf(m_selectedImage) : -1;
}

void CreatePdfViewModel::SetSelectedIndex(int value)
{
    // An index outside the list clears the selection: with three pictures, both -1 and 3 do so.
    SetSelectedImage(value >= 0 && value < m_images->Count() ? m_images->At(value) : nullptr);
}

void CreatePdfViewModel::SetImagePageIndex(int value)
{
    if (m_imagePageIndex != value) {
        m_imagePageIndex = value;
        Q_EMIT ImagePageIndexChanged();
    }
}

void CreatePdfViewModel::SetImageMargin(std::optional<double> value)
{
    if (!SameNumber(m_imageMargin, value)) {
        m_imageMargin = value;
        Q_EMIT ImageMarginChanged();
    }
}

QVariant CreatePdfViewModel::ImageMarginValue() const
{
    return OptionalNumber::ToVariant(m_imageMargin);
}

void CreatePdfViewModel::SetImageMarginValue(const QVariant &value)
{
    SetImageMargin(OptionalNumber::FromVariant(value));
}

void CreatePdfViewModel::SetText(const QString &value)
{
    if (m_text != value) {
        m_text = value;
        Q_EMIT TextChanged();
        m_createCommand->RaiseCanExecuteChanged();
    }
}

void CreatePdfViewModel::SetMarkdown(bool value)
{
    if (m_markdown != value) {
        m_markdown = value;
        Q_EMIT MarkdownChanged();
    }
}

void CreatePdfViewModel::SetFontSize(std::optional<double> value)
{
    if (!SameNumber(m_fontSize, value)) {
        m_fontSize = value;
        Q_EMIT FontSizeChanged();
    }
}

QVariant CreatePdfViewModel::FontSizeValue() const
{
    return OptionalNumber::ToVariant(m_fontSize);
}

void CreatePdfViewModel::SetFontSizeValue(const QVariant &value)
{
    SetFontSize(OptionalNumber::FromVariant(value));
}

void CreatePdfViewModel::SetTextMargin(std::optional<double> value)
{
    if (!SameNumber(m_textMargin, value)) {
        m_textMargin = value;
        Q_EMIT TextMarginChanged();
    }
}

QVariant CreatePdfViewModel::TextMarginValue() const
{
    return OptionalNumber::ToVariant(m_textMargin);
}

void CreatePdfViewModel::SetTextMarginValue(const QVariant &value)
{
    SetTextMargin(OptionalNumber::FromVariant(value));
}

void CreatePdfViewModel::SetTextPaperIndex(int value)
{
    if (m_textPaperIndex != value) {
        m_textPaperIndex = value;
        Q_EMIT TextPaperIndexChanged();
    }
}

void CreatePdfViewModel::SetDocumentTitle(const QString &value)
{
    if (m_documentTitle != value) {
        m_documentTitle = value;
        Q_EMIT DocumentTitleChanged();
    }
}

void CreatePdfViewModel::SetProblem(const QString &value)
{
    if (m_problem != value) {
        m_problem = value;
        Q_EMIT ProblemChanged();
    }
}

std::vector<quorin::ui::services::FileFilter> CreatePdfViewModel::ImageFilter()
{
    return {{QStringLiteral("Images"),
        {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png"), QStringLiteral("*.bmp"),
            QStringLiteral("*.gif"), QStringLiteral("*.webp")}}};
}

std::vector<quorin::ui::services::FileFilter> CreatePdfViewModel::TextFilter()
{
    return {{QStringLiteral("Text"), {QStringLiteral("*.md"), QStringLiteral("*.markdown"), QStringLiteral("*.txt")}}};
}

// Pictures.

QCoro::Task<> CreatePdfViewModel::AddImagesAsync()
{
    // The model can be deleted while the picker is open. The pointer then turns null and AddImages
    // is not called on a dead object.
    QPointer self(this);
    const QStringList paths = co_await m_dialogs.OpenFilesAsync(
        Localizer::Current().Get(QStringLiteral("pdf.create.images.choose")), true, ImageFilter());
    if (self) {
        AddImages(paths);
    }
}

void CreatePdfViewModel::AddImages(const QStringList &paths)
{
    for (const QString &path : paths) {
        auto item = std::make_unique<CreateImageItem>(path);
        // Taken before the move, because item is empty afterwards. It turns null by itself if the
        // picture is deleted while its preview is being decoded.
        const QPointer<CreateImageItem> added(item.get());
        m_images->Append(std::move(item));
        // Not awaited, so a long batch is listed without waiting for its previews, which may
        // finish in any order.
        quorin::ui::StartAndReport(LoadThumbnailAsync(added), QStringLiteral("decoding a picture preview"));
    }
    // A name already taken from a text file is kept too. Only the last suffix is dropped:
    // trip.day1.jpg suggests trip.day1.
    if (!paths.isEmpty() && m_suggestedName.isEmpty()) {
        m_suggestedName = QFileInfo(paths.front()).completeBaseName();
    }
    OnImagesChanged();
}

QCoro::Task<> CreatePdfViewModel::LoadThumbnailAsync(QPointer<CreateImageItem> item)
{
    // The path is copied into the task, because the item may be gone by the time the pool runs it.
    QImage thumbnail = co_await quorin::core::RunOnPool([path = item->Path()] { return DecodeThumbnail(path); });
    // A picture removed meanwhile, or a dialog already released, takes no preview: the pixels go with
    // this frame instead of staying with an item nobody shows.
    if (!item || m_released || m_images->IndexOf(item) < 0) {
        co_return;
    }
    // For a file that could not be decoded this is a null image; the item's preview is then still
    // null as well, so nothing is signalled.
    item->SetThumbnail(thumbnail);
}

void CreatePdfViewModel::RemoveImage()
{
    if (!m_selectedImage) {
        return;
    }
    // Read before the selection is cleared, since the lookup needs it.
    const int index = m_images->IndexOf(m_selectedImage);
    m_selectedImage->ReleaseThumbnail();
    // Cleared before the removal, so that SetSelectedImage below sees a change from null to the
    // neighbour and signals it. With no picture left it compares null with null and stays silent,
    // which the last branch makes up for.
    m_selectedImage = nullptr;
    m_images->RemoveAt(index);
    const int count = m_images->Count();
    // Selects the picture that moved into the freed place, or the new last one: of three pictures,
    // removing index 0 selects the new index 0, and removing index 2 selects index 1.
    SetSelectedImage(count == 0 ? nullptr : m_images->At(std::min(index, count - 1)));
    if (count == 0) {
        // The removed item was the selection; nothing else announced that it is gone.
        Q_EMIT SelectedImageChanged();
        RaiseSelectionCommands();
    }
    OnImagesChanged();
}

void CreatePdfViewModel::MoveImage(int direction)
{
    if (!m_selectedImage) {
        return;
    }
    const int index = m_images->IndexOf(m_selectedImage);
    // At either end the clamp gives the same index back and nothing moves. The list holds at least
    // the selected picture, so the upper bound is never below 0.
    const int target = std::clamp(index + direction, 0, m_images->Count() - 1);
    if (target != index) {
        m_images->Move(index, target);
        Q_EMIT SelectedImageChanged(); // its index changed
    }
}

void CreatePdfViewModel::OnImagesChanged()
{
    // Emitted on each call, even when the list was not empty before and still is not.
    Q_EMIT HasImagesChanged();
    m_createCommand->RaiseCanExecuteChanged();
}

void CreatePdfViewModel::RaiseSelectionCommands()
{
    m_removeImageCommand->RaiseCanExecuteChanged();
    m_moveImageUpCommand->RaiseCanExecuteChanged();
    m_moveImageDownCommand->RaiseCanExecuteChanged();
}

// Text.

QCoro::Task<> CreatePdfViewModel::OpenTextFileAsync()
{
    QPointer self(this);
    const QStringList paths = co_await m_dialogs.OpenFilesAsync(
        Localizer::Current().Get(QStringLiteral("pdf.create.text.choose")), false, TextFilter());
    // Without a chosen path the present text stays as it is.
    if (self && !paths.isEmpty()) {
        co_await LoadTextFileAsync(paths.front());
    }
}

QCoro::Task<> CreatePdfViewModel::LoadTextFileAsync(QString path)
{
    QPointer self(this);
    // The limit is 20,971,520 bytes, and a file of exactly that size is accepted. A missing file
    // reports size 0, passes this test and makes ReadText throw instead.
    if (QFileInfo(path).size() > MaxTextFileBytes) {
        SetProblem(Localizer::Current().Get(QStringLiteral("pdf.create.text.tooLarge")));
        co_return;
    }
    // If reading fails, the exception leaves here, before the text, the name or the title has
    // changed.
    const QString text = co_await quorin::core::RunOnPool([path] { return ReadText(path); });
    if (!self) {
        co_return;
    }
    SetText(text);
    // Only .txt, in any letter case, counts as plain text: notes.TXT turns Markdown off, while
    // notes.md or a name without an extension turns it on.
    SetMarkdown(!path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive));
    // Replaces an earlier name, whereas AddImages only fills an empty one.
    m_suggestedName = QFileInfo(path).completeBaseName();
    // A title that is already there is kept, whether it was typed or came from an earlier file.
    if (m_documentTitle.isEmpty()) {
        SetDocumentTitle(m_suggestedName);
    }
}

// Create and cancel.

bool CreatePdfViewModel::CanCreate() const
{
    if (IsImages()) {
        return HasImages();
    }
    if (IsText()) {
        // Text of nothing but whitespace counts as empty. The trimming serves this test only;
        // Create passes the text on untrimmed.
        return !m_text.trimmed().isEmpty();
    }
    // Blank pages need no test, because Create replaces an empty page count and clamps a wrong
    // one.
    return true;
}

QString CreatePdfViewModel::ResultNameOr(const QString &fallback) const
{
    // The suggested name goes before the fallback, so the name of a loaded file wins over a typed
    // title.
    if (!m_suggestedName.isEmpty()) {
        return m_suggestedName;
    }
    return fallback.isEmpty() ? Localizer::Current().Get(QStringLiteral("pdf.create.untitled")) : fallback;
}

void CreatePdfViewModel::Create()
{
    using namespace quorin::pdfengine::creation;
    if (IsImages()) {
        // Index 1 is A4 and 2 is Letter. Any other choice finds no paper, and the request then
        // carries a size of 0 by 0.
        const std::optional<PdfPaperSize> paper = m_imagePageIndex == 1 ? PdfPaperSize::Find(QStringLiteral("A4"))
            : m_imagePageIndex == 2                                     ? PdfPaperSize::Find(QStringLiteral("Letter"))
                                                                        : std::nullopt;
        QStringList paths;
        // Collected in list order, so the moves made with MoveImage carry over into the request.
        for (int row = 0; row < m_images->Count(); ++row) {
            paths.append(m_images->At(row)->Path());
        }
        m_result = ImagesPdfRequest {
            paths, paper ? paper->Width : 0, paper ? paper->Height : 0, MarginPoints(m_imageMargin)};
        m_resultName = ResultNameOr({});
    } else if (IsText()) {
        const PdfPaperSize &paper = PaperAt(m_textPaperIndex);
        // An empty size becomes 11, while 4 is raised to 6 and 72 is lowered to 48.
        const double size = std::clamp(m_fontSize.value_or(11), 6.0, 48.0);
        const QString title = m_documentTitle.trimmed();
        m_result
            = TextPdfRequest {m_text, m_markdown, paper.Width, paper.Height, MarginPoints(m_textMargin), size, title};
        m_resultName = ResultNameOr(title);
    } else {
        const PdfPaperSize &paper = PaperAt(m_paperIndex);
        // Clamped before the cast, so a huge number cannot overflow the int. The fraction is then
        // cut off: 2.9 gives 2 pages, 0 gives 1 and 20000 gives 10000.
        const int pages = static_cast<int>(std::trunc(std::clamp(m_pageCount.value_or(1), 1.0, 10000.0)));
        // Landscape only swaps the two sides, so 595 by 842 points becomes 842 by 595.
        m_result = m_landscape ? BlankPdfRequest {paper.Height, paper.Width, pages}
                               : BlankPdfRequest {paper.Width, paper.Height, pages};
        // The suggested name is passed over here, since it stems from pictures or a text file that
        // blank pages do not use.
        m_resultName = Localizer::Current().Get(QStringLiteral("pdf.create.untitled"));
    }
    // Emitted last, so that a handler already finds the request and its name in place.
    Q_EMIT closeRequested();
}

void CreatePdfViewModel::Cancel()
{
    // Leaves m_result alone, so it is empty unless Create ran earlier.
    Q_EMIT closeRequested();
}

void CreatePdfViewModel::Release()
{
    // Makes LoadThumbnailAsync drop previews still on their way, which would otherwise refill the
    // items emptied below. The flag is not reset, so pictures added later get no preview either.
    m_released = true;
    for (int row = 0; row < m_images->Count(); ++row) {
        m_images->At(row)->ReleaseThumbnail();
    }
}

} // namespace lumivelle::creation
