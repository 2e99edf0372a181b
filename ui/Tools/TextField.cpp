/*
 * Fills a text input by hand, from a generator, from the clipboard or from a file. Each way ends
 * in SetText, which raises TextChanged only when the text differs. Paste and load are coroutines
 * that can outlive the field, so they check a guarded pointer after each wait before using it.
 * Reading and decoding a file happens on the thread pool, and the coroutine then stores the text
 * or shows the page's error.
 */
#include "ui/Tools/TextField.h"

#include "platform/core/Errors.h"
#include "platform/core/RunOnPool.h"
#include "platform/localization/Localizer.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/Tools/ToolPageViewModel.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStringDecoder>

namespace quorin::ui::tools {

namespace {

// The whole file as text: UTF-8, or the encoding its byte-order mark names; nothing when it holds more than
// limit bytes. The size is checked while reading as well: a device or a pipe reports no size, and a file
// may grow after it was looked at. Throws IOException.
std::optional<QString> ReadText(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw core::IOException(QStringLiteral("The file “%1” could not be read: %2").arg(path, file.errorString()));
    }
    // One byte more than the limit is requested, which tells a file that just fits from one that
    // is too long: with a limit of 5242880, getting 5242881 bytes means too large, and the rest is
    // never read.
    const QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit) {
        return std::nullopt;
    }
    // read returns a byte array with no status of its own, so only the error state tells a failed
    // read from an empty or short file.
    if (file.error() != QFileDevice::NoError) {
        throw core::IOException(QStringLiteral("The file “%1” could not be read: %2").arg(path, file.errorString()));
    }
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
    // The whole file is decoded in one call, so no state has to be carried over to a next piece.
    // Without a byte-order mark the encoding falls back to UTF-8.
    QStringDecoder decode(marked.value_or(QStringConverter::Utf8), QStringConverter::Flag::Stateless);
    const QString text = decode(bytes);
    // The decoder keeps a byte-order mark as the character U+FEFF; it is not part of the text.
    return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
}

} // namespace

TextField::TextField(
    ToolPageViewModel *page, QString labelKey, std::optional<QString> hintKey, TextFieldOptions options)
    : ToolField(page, std::move(labelKey), std::move(hintKey))
    , m_options(std::move(options))
    , m_toggleRevealCommand(new RelayCommand([this] { SetIsRevealed(!m_isRevealed); }, this))
    , m_generateCommand(new RelayCommand([this] { Generate(); }, this))
    , m_pasteCommand(new AsyncRelayCommand([this](std::stop_token) { return PasteAsync(); }, this))
    , m_loadFileCommand(new AsyncRelayCommand([this](std::stop_token) { return LoadFileAsync(); }, this))
{ }

void TextField::SetText(const QString &value)
{
    if (m_text == value) {
        return;
    }
    m_text = value;
    Q_EMIT TextChanged();
}

QString TextField::Placeholder() const
{
    return m_options.PlaceholderKey ? localization::Localizer::Current().Get(*m_options.PlaceholderKey) : QString();
}

void TextField::SetGenerator(std::function<QString()> generator)
{
    m_options.Generator = std::move(generator);
    Q_EMIT HasGeneratorChanged();
}

void TextField::SetIsRevealed(bool value)
{
    if (m_isRevealed == value) {
        return;
    }
    m_isRevealed = value;
    Q_EMIT IsRevealedChanged();
}

void TextField::Generate()
{
    if (!m_options.Generator) {
        return;
    }
    // The text is stored before Generated is raised, so a listener reads the new value. Generated
    // is raised even when the generator returns the text already there and TextChanged stays
    // silent.
    SetText(m_options.Generator());
    Q_EMIT Generated();
}

QCoro::Task<> TextField::PasteAsync()
{
    QPointer self(this);
    const std::optional<QString> text = co_await Page()->Context().Dialogs().GetClipboardTextAsync();
    // Only a missing value is skipped: an empty string counts as text and empties the field.
    if (self && text) {
        SetText(*text);
    }
}

QCoro::Task<> TextField::LoadFileAsync()
{
    QPointer self(this);
    const QStringList paths
        = co_await Page()->Context().Dialogs().OpenFilesAsync(localization::Text("tool.loadFile"), false, std::nullopt);
    if (!self || paths.isEmpty()) {
        co_return;
    }
    const QFileInfo file(paths.first());
    std::optional<QString> text;
    // A size known beforehand spares opening a file that is too large. A missing file or a device
    // reports 0 and passes, leaving ReadText to throw or to apply the limit itself.
    if (file.size() <= LoadFileLimit) {
        // The lambda holds its own copy of the path and uses no member, because the field may be
        // destroyed while the pool reads.
        text = co_await core::RunOnPool([path = file.filePath()] { return ReadText(path, LoadFileLimit); });
    }
    if (!self) {
        co_return;
    }
    // Text is still empty here if either size check refused the file.
    if (!text) {
        Page()->ShowError(
            localization::Localizer::Current().Format(QStringLiteral("tool.loadFile.tooLarge"), {file.fileName()}));
        co_return;
    }
    SetText(*text);
}

void TextField::Clear()
{
    // Both setters are silent when nothing changes, so clearing an empty, masked field raises no
    // signal.
    SetText(QString());
    SetIsRevealed(false);
}

} // namespace quorin::ui::tools
