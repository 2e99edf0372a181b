/*
 * Holds a tool's text result and works out whether it is JSON, which decides if it can be opened
 * in an editor. SetText tests a short text at once and sends a longer one to the pool, where
 * TestJsonAsync delivers the verdict later. A generation counter ties each verdict to its text, so
 * a late one cannot mark a newer text. Copy and save are handed to the page.
 */
#include "ui/Tools/OutputField.h"

#include "platform/core/Json.h"
#include "platform/core/RunOnPool.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/SafetyNet.h"
#include "ui/Tools/ToolPageViewModel.h"

#include <QFileInfo>
#include <QPointer>

#include <string>

namespace quorin::ui::tools {

namespace {

constexpr std::size_t maxJsonDepth = 1024;

// Reads a JSON text without building it, refusing it as soon as it nests deeper than maxJsonDepth.
class DepthCheck
{
public:
    using number_integer_t = core::Json::number_integer_t;
    using number_unsigned_t = core::Json::number_unsigned_t;
    using number_float_t = core::Json::number_float_t;
    using string_t = core::Json::string_t;
    using binary_t = core::Json::binary_t;

    // True tells the parser to go on; scalars and keys add no depth.
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(number_integer_t) { return true; }
    bool number_unsigned(number_unsigned_t) { return true; }
    bool number_float(number_float_t, const string_t &) { return true; }
    bool string(string_t &) { return true; }
    bool binary(binary_t &) { return true; }
    // Objects and arrays share one counter, so level 1024 passes and level 1025 returns false,
    // which ends the parse with false.
    bool start_object(std::size_t) { return ++m_depth <= maxJsonDepth; }
    bool key(string_t &) { return true; }
    bool end_object()
    {
        --m_depth;
        return true;
    }
    bool start_array(std::size_t) { return ++m_depth <= maxJsonDepth; }
    bool end_array()
    {
        --m_depth;
        return true;
    }
    // Turns a syntax error into a plain false result of sax_parse.
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

private:
    std::size_t m_depth = 0;
};

bool Encloses(const QString &trimmed, QChar open, QChar close)
{
    return trimmed.startsWith(open) && trimmed.endsWith(close);
}

} // namespace

OutputField::OutputField(
    ToolPageViewModel *page, QString labelKey, std::optional<QString> hintKey, OutputFieldOptions options)
    : ToolField(page, std::move(labelKey), std::move(hintKey))
    , m_options(std::move(options))
    , m_toggleRevealCommand(new RelayCommand([this] { SetIsRevealed(!m_isRevealed); }, this))
    , m_openInEditorCommand(new RelayCommand([this] { OpenInEditor(); }, this))
    , m_copyCommand(new AsyncRelayCommand(
          [this](std::stop_token) { return Page()->CopyAsync(m_text, m_options.Sensitive); }, this))
    , m_saveCommand(new AsyncRelayCommand([this](std::stop_token) { return Page()->SaveOutputAsync(this); }, this))
{ }

bool OutputField::LooksLikeJson(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The cheap tests on length and outer brackets come before the parse. They also mean that a
    // bare value such as 42 does not count, although it is valid JSON.
    if (trimmed.size() < 2 || trimmed.size() > JsonLengthLimit) {
        return false;
    }
    if (!Encloses(trimmed, u'{', u'}') && !Encloses(trimmed, u'[', u']')) {
        return false;
    }
    try {
        DepthCheck check;
        const QByteArray utf8 = text.toUtf8();
        // The last two arguments demand that the whole input is consumed and refuse comments, so
        // "{} []" fails despite its matching brackets.
        return core::Json::sax_parse(
            utf8.begin(), utf8.end(), &check, nlohmann::json::input_format_t::json, true, false);
    } catch (const std::exception &) {
        return false;
    }
}

QString OutputField::EditorFileName(const std::optional<QString> &saveName)
{
    if (saveName && saveName->endsWith(QStringLiteral(".json"), Qt::CaseInsensitive)) {
        return *saveName;
    }
    // "report.txt" becomes "report.json", "a.tar.gz" becomes "a.tar.json", and no name gives
    // "result.json".
    return QFileInfo(saveName.value_or(QStringLiteral("result"))).completeBaseName() + QStringLiteral(".json");
}

void OutputField::SetText(const QString &value)
{
    if (m_text == value) {
        return;
    }
    m_text = value;
    // Raised for short texts too, so that they also outdate a test still running for an earlier
    // long one.
    const quint64 generation = ++m_textGeneration;
    if (value.size() <= JsonInlineLimit) {
        SetIsJson(LooksLikeJson(value));
    } else {
        // Drops the previous text's verdict while the new one is pending.
        SetIsJson(false);
        StartAndReport(TestJsonAsync(value, generation), QStringLiteral("testing a result for JSON"));
    }
    Q_EMIT TextChanged();
    Q_EMIT StateChanged();
}

// Takes the text by value because the coroutine outlives the caller's reference.
QCoro::Task<> OutputField::TestJsonAsync(QString text, quint64 generation)
{
    QPointer self(this);
    const bool isJson = co_await core::RunOnPool([text = std::move(text)] { return LooksLikeJson(text); });
    // The field may be gone after the wait, so self is tested before any member is read. If text 4
    // is replaced by text 5 during its test, the result carrying 4 is dropped.
    if (self && generation == m_textGeneration) {
        SetIsJson(isJson);
    }
}

void OutputField::SetIsJson(bool value)
{
    if (m_isJson == value) {
        return;
    }
    m_isJson = value;
    Q_EMIT IsJsonChanged();
    // CanOpenInEditor depends on m_isJson, so the general state signal follows the specific one.
    Q_EMIT StateChanged();
}

void OutputField::SetIsRevealed(bool value)
{
    if (m_isRevealed == value) {
        return;
    }
    m_isRevealed = value;
    Q_EMIT IsRevealedChanged();
    Q_EMIT StateChanged();
}

bool OutputField::CanOpenInEditor() const
{
    return m_isJson && !m_options.Sensitive && static_cast<bool>(Page()->OpenInEditor());
}

void OutputField::OpenInEditor()
{
    // Checked again here because the command can run whatever the view shows, and the call below
    // needs a callable that is set.
    if (!CanOpenInEditor()) {
        return;
    }
    Page()->OpenInEditor()(m_text, EditorFileName(m_options.SaveName));
}

void OutputField::Clear()
{
    // Replacing a long text also advances the generation, so its pending test cannot mark the
    // emptied field as JSON.
    SetText(QString());
    SetIsRevealed(false);
}

} // namespace quorin::ui::tools
