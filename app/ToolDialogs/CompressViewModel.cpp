/*
 * Runs trial compressions and holds at most one result file, which the user may then save.
 * TryAsync awaits the supplied compress function level by level, hands each file to Keep, and
 * finally lets CompareAsync fetch the before/after pictures. Changing the level or the metadata
 * choice goes through Discard, because the kept file no longer matches the choices. Both
 * coroutines can resume after the model is gone or released, so they check a QPointer before
 * touching members. The working flag and the presence of a result decide which commands can
 * execute.
 */
#include "app/ToolDialogs/CompressViewModel.h"

#include "engine/PdfException.h"
#include "platform/core/Errors.h"
#include "platform/core/Formatting.h"
#include "platform/localization/Localizer.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"

#include <QFile>
#include <QImage>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>

namespace lumivelle::tooldialogs {

namespace {

using quorin::localization::Localizer;
using quorin::pdfengine::PdfQualityPreview;

// A result file nobody keeps any more; one that cannot be deleted is left to the start-up sweep of the
// temporary folder.
void DeleteQuietly(const QString &path)
{
    QFile::remove(path);
}

// The PNG as a data URL for the view, or empty when the bytes are not a picture.
QString PngUrl(const QByteArray &png)
{
    // Decoding here is only a check; the original bytes are what gets encoded.
    if (QImage::fromData(png, "PNG").isNull()) {
        return {};
    }
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

} // namespace

CompressViewModel::CompressViewModel(
    QString name, qint64 originalSize, CompressFunction compress, PreviewFunction preview, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
    , m_originalSize(originalSize)
    , m_compress(std::move(compress))
    , m_preview(std::move(preview))
    , m_tryCommand(new quorin::ui::AsyncRelayCommand(
          [this](std::stop_token) { return TryAsync(); }, [this] { return !m_isWorking; }, this))
    , m_saveCommand(new quorin::ui::RelayCommand(
          [this] {
              // Set before the signal, so a handler of closeRequested already reads SaveRequested
              // as true.
              m_saveRequested = true;
              Q_EMIT closeRequested();
          },
          [this] { return !m_isWorking && HasResult(); }, this))
    , m_cancelCommand(new quorin::ui::RelayCommand([this] { Q_EMIT closeRequested(); }, this))
{ }

CompressViewModel::~CompressViewModel()
{
    Release();
}

QString CompressViewModel::Size(qint64 bytes)
{
    const QLocale culture = Localizer::Current().FormatCulture();
    // 512000 bytes reads as 500 KB, and 1572864 bytes as 1.5 MB.
    if (bytes < Megabyte) {
        return quorin::core::Format::Number(static_cast<double>(bytes) / 1024, u"0", culture) + QStringLiteral(" KB");
    }
    return quorin::core::Format::Number(static_cast<double>(bytes) / Megabyte, u"0.0", culture) + QStringLiteral(" MB");
}

void CompressViewModel::SetLevelIndex(int value)
{
    // Clamped before the comparison, so 7 while level 3 is chosen counts as no change and keeps
    // the result.
    const int level = std::clamp(value, 0, LevelCount - 1);
    if (m_levelIndex == level) {
        return;
    }
    m_levelIndex = level;
    Discard();
    Q_EMIT LevelIndexChanged();
}

void CompressViewModel::SetRemoveMetadata(bool value)
{
    if (m_removeMetadata == value) {
        return;
    }
    m_removeMetadata = value;
    Discard();
    Q_EMIT RemoveMetadataChanged();
}

void CompressViewModel::SetTargetMegabytes(std::optional<double> value)
{
    // The limit does not affect how a file is made, so the result stays; the next trial reads the
    // new limit when it starts.
    if (m_targetMegabytes != value) {
        m_targetMegabytes = value;
        Q_EMIT TargetMegabytesChanged();
    }
}

QVariant CompressViewModel::TargetMegabytesValue() const
{
    return m_targetMegabytes ? QVariant(*m_targetMegabytes) : QVariant();
}

void CompressViewModel::SetTargetMegabytesValue(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // A cleared or non-numeric input becomes no limit rather than 0.
    SetTargetMegabytes(value.isNull() || !ok ? std::nullopt : std::optional<double>(number));
}

void CompressViewModel::SetProblem(const QString &value)
{
    if (m_problem != value) {
        m_problem = value;
        Q_EMIT ProblemChanged();
    }
}

void CompressViewModel::SetIsWorking(bool value)
{
    if (m_isWorking == value) {
        return;
    }
    m_isWorking = value;
    Q_EMIT IsWorkingChanged();
    // Try and Save both test m_isWorking, so each must be asked again when it flips.
    m_tryCommand->RaiseCanExecuteChanged();
    m_saveCommand->RaiseCanExecuteChanged();
}

QString CompressViewModel::ResultText() const
{
    if (!HasResult()) {
        return {};
    }
    const Localizer &texts = Localizer::Current();
    // An original of 10 MB and a result of 4 MB give 0.6, shown as 60. An unknown or zero original
    // size counts as no saving, which also avoids dividing by zero.
    const double saving
        = m_originalSize <= 0 ? 0 : 1 - static_cast<double>(m_resultSize) / static_cast<double>(m_originalSize);
    const QString level = texts.Get(QStringLiteral("pdf.compress.level.%1").arg(m_resultLevel));
    // A saving of 0.1 percent or less, or a result larger than the original, gets the no-gain
    // text.
    if (saving > 0.001) {
        const QString percent = quorin::core::Format::Number(saving * 100, u"0", texts.FormatCulture());
        return texts.Format(QStringLiteral("pdf.compress.result"), {Size(m_resultSize), percent, level});
    }
    return texts.Format(QStringLiteral("pdf.compress.noGain"), {Size(m_resultSize), level});
}

void CompressViewModel::Discard()
{
    if (m_resultPath) {
        DeleteQuietly(*m_resultPath);
        m_resultPath.reset();
        m_resultSize = 0;
        Q_EMIT ResultChanged();
        m_saveCommand->RaiseCanExecuteChanged();
    }
    // Outside the condition, so the comparison is cleared even when no file is kept.
    ClearPreview();
}

void CompressViewModel::Release()
{
    // Nothing sets this back: a trial that resumes later sees it and drops its file instead of
    // keeping it.
    m_released = true;
    Discard();
}

void CompressViewModel::Keep(CompressResult result, int level)
{
    // Deletes the previous level's file first; overwriting the path would leave that file behind
    // with no owner.
    Discard();
    m_resultPath = std::move(result.Path);
    m_resultLevel = level;
    m_resultSize = result.Size;
    Q_EMIT ResultChanged();
    m_saveCommand->RaiseCanExecuteChanged();
}

QCoro::Task<> CompressViewModel::TryAsync()
{
    QPointer self(this);
    SetIsWorking(true);
    SetProblem({});
    // Runs on every way out, including the early co_return and an exception not caught below. It
    // captures the QPointer because the model may be gone by then.
    const auto idle = qScopeGuard([self] {
        if (self) {
            self->SetIsWorking(false);
        }
    });
    std::optional<qint64> target;
    if (m_targetMegabytes && *m_targetMegabytes > 0) {
        // 2.5 megabytes becomes 2621440 bytes.
        target = static_cast<qint64>(*m_targetMegabytes * Megabyte);
    }
    // The trial's own copy: the function must outlive this model when the dialog closes meanwhile.
    const CompressFunction compress = m_compress;
    // Copied once so that all levels of one trial use the same metadata choice.
    const bool removeMetadata = m_removeMetadata;
    for (int level = m_levelIndex; level < LevelCount; ++level) {
        CompressResult result;
        try {
            result = co_await compress(level, removeMetadata, {});
        } catch (const quorin::pdfengine::PdfException &error) {
            // self is tested first, since m_released can only be read while the model exists. A
            // failure at a stronger level ends the trial but leaves the weaker level's result
            // kept.
            if (self && !m_released) {
                SetProblem(error.Message());
            }
            co_return;
        }
        if (!self || m_released) {
            // Nobody can save this result any more.
            DeleteQuietly(result.Path);
            co_return;
        }
        Keep(std::move(result), level);
        // Without a limit the first level is final. With a limit of 5 MB, starting at level 1 with
        // 8 MB and then 4.5 MB at level 2, the loop stops there and level 3 is not tried.
        if (!target || m_resultSize <= *target) {
            break;
        }
        // Even the strongest level missed the limit; its result stays kept and can still be saved,
        // with this message beside it.
        if (level == LevelCount - 1) {
            SetProblem(Localizer::Current().Get(QStringLiteral("pdf.compress.targetMissed")));
        }
    }
    // Nothing has suspended since the last check of self, so members can be read. Only the final
    // result is compared, and the model still counts as working meanwhile.
    if (m_resultPath) {
        co_await CompareAsync(*m_resultPath);
    }
}

QCoro::Task<> CompressViewModel::CompareAsync(QString path)
{
    ClearPreview();
    if (!m_preview) {
        co_return;
    }
    QPointer self(this);
    const PreviewFunction preview = m_preview;
    try {
        const PdfQualityPreview answer = co_await preview(path, {});
        // Discard empties m_resultPath, and an empty optional differs from any path, so this one
        // test covers both a replaced and a discarded result.
        if (!self || m_resultPath != path) {
            co_return; // a newer result or a discard came first
        }
        ShowPreview(answer);
    } catch (const quorin::pdfengine::PdfException &) {
    } catch (const quorin::core::IOException &) {
    } catch (const quorin::core::InvalidDataException &) {
    } catch (const quorin::core::ArgumentException &) {
        // Any of these leaves the comparison hidden, without a message: the result itself is still good.
    }
}

void CompressViewModel::ShowPreview(const PdfQualityPreview &preview)
{
    if (!preview.HasPicture) {
        m_noPictures = true;
        Q_EMIT PreviewChanged();
        return;
    }
    const QString before = PngUrl(preview.Before);
    const QString after = PngUrl(preview.After);
    // Both pictures or neither: HasPreview looks only at the before picture.
    if (before.isEmpty() || after.isEmpty()) {
        return;
    }
    m_previewBefore = before;
    m_previewAfter = after;
    // Page is zero-based, so page 0 is captioned as 1.
    m_previewCaption = Localizer::Current().Format(QStringLiteral("pdf.compress.preview.caption"), {preview.Page + 1});
    Q_EMIT PreviewChanged();
}

void CompressViewModel::ClearPreview()
{
    // Stays silent when there is nothing to clear, as Discard and CompareAsync call this
    // regardless.
    if (m_previewBefore.isEmpty() && m_previewAfter.isEmpty() && !m_noPictures && m_previewCaption.isEmpty()) {
        return;
    }
    m_previewBefore.clear();
    m_previewAfter.clear();
    m_noPictures = false;
    m_previewCaption.clear();
    Q_EMIT PreviewChanged();
}

} // namespace lumivelle::tooldialogs
