/*
 * Holds what the user has entered in each of the three modes and turns the current one into a
 * HandSignature. Pointer events add points to m_strokes, from which Redraw rebuilds the SVG path.
 * A picture file is read and decoded on the pool, then stored by SetPicture back in the model.
 * Changes to the mode, name, ink or picture make the use command ask CanUse again. Use stores the
 * result and then asks the window to close.
 */
#include "app/HandSignatures/SignatureViewModel.h"

#include "app/HandSignatures/PictureDecoding.h"
#include "platform/core/Errors.h"
#include "platform/core/Formatting.h"
#include "platform/core/RunOnPool.h"
#include "platform/localization/Localizer.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/services/IDialogService.h"

#include <QFile>
#include <QFileInfo>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>

namespace lumivelle::signing {

namespace {

QByteArray ReadPictureFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw quorin::core::IOException(QStringLiteral("The picture could not be read."));
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw quorin::core::IOException(QStringLiteral("The picture could not be read."));
    }
    return bytes;
}

// Brings both forms of a picture back from the pool in one value. The signature keeps the file's
// own bytes, and the reduced image serves for display and size. An empty Picture means that the
// bytes did not decode.
struct LoadedPicture {
    QByteArray Data;
    std::optional<QImage> Picture;
};

} // namespace

SignatureViewModel::SignatureViewModel(quorin::ui::services::IDialogService &dialogs, QObject *parent)
    : QObject(parent)
    , m_dialogs(dialogs)
    , m_clearCommand(new quorin::ui::RelayCommand([this] { Clear(); }, this))
    , m_choosePictureCommand(
          new quorin::ui::AsyncRelayCommand([this](std::stop_token) { return ChoosePictureAsync(); }, this))
    , m_useCommand(new quorin::ui::RelayCommand([this] { Use(); }, [this] { return CanUse(); }, this))
    , m_cancelCommand(new quorin::ui::RelayCommand([this] { Q_EMIT closeRequested(); }, this))
{ }

std::vector<quorin::ui::services::FileFilter> SignatureViewModel::ImageFilter()
{
    return {{QStringLiteral("Images"),
        {QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.bmp"),
            QStringLiteral("*.gif"), QStringLiteral("*.webp")}}};
}

void SignatureViewModel::SetModeIndex(int value)
{
    // Values outside 0 to 2 are ignored, so the last branch of CanUse and of Use stands for the
    // picture mode alone.
    if (m_modeIndex == value || value < 0 || value > 2) {
        return;
    }
    m_modeIndex = value;
    Q_EMIT ModeIndexChanged();
    m_useCommand->RaiseCanExecuteChanged();
}

bool SignatureViewModel::HasInk() const
{
    // A lone click is drawn as a dot but has one point, so a pad with nothing but clicks has no
    // ink to use.
    return std::any_of(m_strokes.begin(), m_strokes.end(), [](const auto &stroke) { return stroke.size() >= 2; });
}

void SignatureViewModel::SetTypedName(const QString &value)
{
    if (m_typedName == value) {
        return;
    }
    m_typedName = value;
    Q_EMIT TypedNameChanged();
    m_useCommand->RaiseCanExecuteChanged();
}

QString SignatureViewModel::PictureUrl() const
{
    // The PNG is encoded again on each read, so this is costlier than a plain getter.
    return m_picture ? PictureDecoding::DataUrl(*m_picture) : QString();
}

void SignatureViewModel::SetColorIndex(int value)
{
    if (m_colorIndex == value) {
        return;
    }
    m_colorIndex = value;
    Q_EMIT ColorIndexChanged();
}

quint32 SignatureViewModel::InkColor() const
{
    // SetColorIndex takes any number, and whatever is not 1 gives blue.
    return m_colorIndex == 1 ? HandSignature::BlackInk : HandSignature::BlueInk;
}

void SignatureViewModel::SetRemember(bool value)
{
    if (m_remember == value) {
        return;
    }
    m_remember = value;
    Q_EMIT RememberChanged();
}

void SignatureViewModel::beginStroke(QPointF point)
{
    // A stroke is created with its first point already in it. Redraw relies on this when it takes
    // front() of each stroke.
    m_strokes.push_back({point});
    Redraw();
}

void SignatureViewModel::extendStroke(QPointF point)
{
    if (m_strokes.empty()) {
        return;
    }
    // On the 520 x 180 pad, a pointer at (530, -4) is stored as (520, 0).
    m_strokes.back().emplace_back(std::clamp(point.x(), 0.0, PadWidth()), std::clamp(point.y(), 0.0, PadHeight()));
    Redraw();
}

void SignatureViewModel::endStroke()
{
    m_useCommand->RaiseCanExecuteChanged();
}

void SignatureViewModel::Redraw()
{
    QPainterPath ink;
    for (const std::vector<QPointF> &stroke : m_strokes) {
        ink.moveTo(stroke.front());
        // The extra half unit exists only in the shown path. m_strokes still holds the single
        // point.
        if (stroke.size() == 1) {
            ink.lineTo(stroke.front() + QPointF(0.5, 0)); // a click leaves a visible dot
        }
        for (std::size_t i = 1; i < stroke.size(); ++i) {
            ink.lineTo(stroke[i]);
        }
    }
    const QString path = SvgPathData(ink);
    // Clearing a pad that is already empty leaves the path unchanged and so sends no signal.
    if (path != m_inkPath) {
        m_inkPath = path;
        Q_EMIT InkChanged();
    }
    m_useCommand->RaiseCanExecuteChanged();
}

void SignatureViewModel::Clear()
{
    m_strokes.clear();
    Redraw();
}

QCoro::Task<> SignatureViewModel::ChoosePictureAsync()
{
    const QStringList files = co_await m_dialogs.OpenFilesAsync(
        quorin::localization::Localizer::Current().Get(QStringLiteral("pdf.sign.image.choose")), false, ImageFilter());
    if (!files.isEmpty()) {
        co_await LoadPictureAsync(files.front());
    }
}

QCoro::Task<> SignatureViewModel::LoadPictureAsync(QString path)
{
    // The model can be destroyed while the task waits, so it is watched from before the wait and
    // tested before a member is touched again.
    QPointer self(this);
    // The size is checked before reading, so an oversized file is not brought into memory. A
    // missing file has size 0, passes this test and fails when it is opened.
    if (QFileInfo(path).size() > MaxPictureBytes) {
        co_return;
    }
    // The work uses its own copy of the path and no member of the model, since it runs on another
    // thread.
    LoadedPicture loaded = co_await quorin::core::RunOnPool([path] {
        LoadedPicture picture {ReadPictureFile(path), std::nullopt};
        picture.Picture = PictureDecoding::DecodeToWidth(picture.Data, PictureWidth);
        return picture;
    });
    if (!self) {
        co_return; // the dialog closed while the picture was read
    }
    if (loaded.Picture) {
        SetPicture(std::move(loaded.Picture), std::move(loaded.Data));
    } else {
        SetPicture(std::nullopt, std::nullopt);
    }
}

void SignatureViewModel::SetPicture(std::optional<QImage> picture, std::optional<QByteArray> data)
{
    // Both members are set before the signal, so a handler sees an image and bytes that belong
    // together.
    m_pictureData = std::move(data);
    m_picture = std::move(picture);
    Q_EMIT PictureChanged();
    m_useCommand->RaiseCanExecuteChanged();
}

bool SignatureViewModel::CanUse() const
{
    switch (m_modeIndex) {
    case 0:
        return HasInk();
    case 1:
        // Trimmed here as in Use, so a name of spaces alone cannot become an empty signature.
        return !m_typedName.trimmed().isEmpty();
    default:
        return m_picture.has_value() && m_pictureData.has_value();
    }
}

void SignatureViewModel::Use()
{
    HandSignature signature;
    if (IsDraw()) {
        signature.Kind = QString::fromLatin1(HandSignature::DrawKind);
        // Single clicks are stored too once another stroke has ink, so the dot over an i is kept
        // as one x, y pair.
        for (const std::vector<QPointF> &stroke : m_strokes) {
            std::vector<double> numbers;
            numbers.reserve(stroke.size() * 2);
            for (const QPointF &point : stroke) {
                numbers.push_back(quorin::core::RoundHalfToEven(point.x(), 1));
                numbers.push_back(quorin::core::RoundHalfToEven(point.y(), 1));
            }
            signature.Strokes.push_back(std::move(numbers));
        }
        signature.Width = PadWidth();
        signature.Height = PadHeight();
        signature.Color = InkColor();
    } else if (IsType()) {
        signature.Kind = QString::fromLatin1(HandSignature::TypeKind);
        signature.Text = m_typedName.trimmed();
        signature.Color = InkColor();
    } else {
        signature.Kind = QString::fromLatin1(HandSignature::ImageKind);
        signature.Image = m_pictureData;
        // The size is that of the reduced image, not of the stored bytes: a 960 x 320 file is
        // recorded as 480 x 160.
        signature.Width = m_picture ? m_picture->width() : 0;
        signature.Height = m_picture ? m_picture->height() : 0;
    }
    // Set before the signal, because a directly connected handler runs inside the emit and may
    // read Result there. Cancel sends the same signal without setting it.
    m_result = std::move(signature);
    Q_EMIT closeRequested();
}

} // namespace lumivelle::signing
