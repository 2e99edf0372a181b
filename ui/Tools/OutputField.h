#pragma once

#include "ui/Tools/ToolField.h"
#include "ui/services/FileFilter.h"

#include <QCoro/QCoroTask>

#include <vector>

namespace quorin::ui {
class AsyncRelayCommand;
class RelayCommand;
} // namespace quorin::ui

namespace quorin::ui::tools {

// What a tool page sets when it makes a result field.
struct OutputFieldOptions {
    bool Sensitive = false;
    bool Multiline = true;
    bool Mono = true;
    std::optional<QString> SaveName;
    double MinHeight = 120;
    std::optional<std::vector<services::FileFilter>> SaveFilters;
};

// A result of a tool: read-only text with copy, save and, for JSON, open-in-editor buttons. A sensitive
// result is masked until revealed and never opens in the editor; copying it goes through the sensitive
// clipboard and saving it asks first (the page does both).
class OutputField : public ToolField
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Fields are made by their tool page")
    Q_PROPERTY(QString text READ Text WRITE SetText NOTIFY TextChanged)
    Q_PROPERTY(bool isMultiline READ IsMultiline CONSTANT)
    Q_PROPERTY(bool isMono READ IsMono CONSTANT)
    Q_PROPERTY(bool isSensitive READ IsSensitive CONSTANT)
    Q_PROPERTY(double minHeight READ MinHeight CONSTANT)
    Q_PROPERTY(bool isRevealed READ IsRevealed WRITE SetIsRevealed NOTIFY IsRevealedChanged)
    Q_PROPERTY(bool isJson READ IsJson NOTIFY IsJsonChanged)
    Q_PROPERTY(bool canOpenInEditor READ CanOpenInEditor NOTIFY IsJsonChanged)
    Q_PROPERTY(bool hasText READ HasText NOTIFY StateChanged)
    Q_PROPERTY(bool isEmpty READ IsEmpty NOTIFY StateChanged)
    Q_PROPERTY(bool canSave READ CanSave NOTIFY StateChanged)
    Q_PROPERTY(bool isMasked READ IsMasked NOTIFY StateChanged)
    Q_PROPERTY(bool isShown READ IsShown NOTIFY StateChanged)
    Q_PROPERTY(bool isSingleLineShown READ IsSingleLineShown NOTIFY StateChanged)
    Q_PROPERTY(bool isMultilineShown READ IsMultilineShown NOTIFY StateChanged)
    Q_PROPERTY(bool canHide READ CanHide NOTIFY StateChanged)
    Q_PROPERTY(quorin::ui::RelayCommand *toggleRevealCommand READ ToggleRevealCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *openInEditorCommand READ OpenInEditorCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *copyCommand READ CopyCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *saveCommand READ SaveCommand CONSTANT)
    Q_MOC_INCLUDE("ui/AsyncRelayCommand.h")
    Q_MOC_INCLUDE("ui/RelayCommand.h")

public:
    // Texts longer than this after trimming are never JSON here: parsing them is not worth it.
    static constexpr qsizetype JsonLengthLimit = 10 * 1024 * 1024;
    // Longer texts are tested for JSON on the thread pool, so that a large result never stalls the UI;
    // IsJson stays false until the answer arrives.
    static constexpr qsizetype JsonInlineLimit = 256 * 1024;

    OutputField(
        ToolPageViewModel *page, QString labelKey, std::optional<QString> hintKey, OutputFieldOptions options = {});

    [[nodiscard]] QString Kind() const override { return QStringLiteral("output"); }

    [[nodiscard]] const QString &Text() const { return m_text; }
    // A different text (compared exactly) is stored and tested for JSON.
    void SetText(const QString &value);
    [[nodiscard]] bool IsMultiline() const { return m_options.Multiline; }
    [[nodiscard]] bool IsMono() const { return m_options.Mono; }
    [[nodiscard]] bool IsSensitive() const { return m_options.Sensitive; }
    [[nodiscard]] double MinHeight() const { return m_options.MinHeight; }
    [[nodiscard]] const std::optional<QString> &SaveName() const { return m_options.SaveName; }
    // Announces nothing; set it before the text it names.
    void SetSaveName(std::optional<QString> value) { m_options.SaveName = std::move(value); }
    [[nodiscard]] const std::optional<std::vector<services::FileFilter>> &SaveFilters() const
    {
        return m_options.SaveFilters;
    }

    [[nodiscard]] bool HasText() const { return !m_text.isEmpty(); }
    [[nodiscard]] bool IsEmpty() const { return m_text.isEmpty(); }
    [[nodiscard]] bool CanSave() const { return m_options.SaveName.has_value() && HasText(); }
    [[nodiscard]] bool IsMasked() const { return m_options.Sensitive && !m_isRevealed && HasText(); }
    [[nodiscard]] bool IsShown() const { return HasText() && (!m_options.Sensitive || m_isRevealed); }
    [[nodiscard]] bool IsSingleLineShown() const { return IsShown() && !m_options.Multiline; }
    [[nodiscard]] bool IsMultilineShown() const { return IsShown() && m_options.Multiline; }
    [[nodiscard]] bool CanHide() const { return m_options.Sensitive && m_isRevealed && HasText(); }
    [[nodiscard]] bool IsRevealed() const { return m_isRevealed; }
    void SetIsRevealed(bool value);
    [[nodiscard]] bool IsJson() const { return m_isJson; }
    // A JSON result that is not secret, on a page that can open texts in its editor.
    [[nodiscard]] bool CanOpenInEditor() const;

    // Whether text is a JSON object or array: after trimming Unicode white space it is 2 to
    // JsonLengthLimit characters long and starts and ends with matching braces or brackets, and the whole
    // text parses as strict JSON (no comments, no trailing commas) nested at most 1024 deep. Never throws.
    [[nodiscard]] static bool LooksLikeJson(const QString &text);
    // The file name the editor receives: a save name ending in ".json" (any case) as it is, else its base
    // name (or "result") with ".json".
    [[nodiscard]] static QString EditorFileName(const std::optional<QString> &saveName);

    [[nodiscard]] RelayCommand *ToggleRevealCommand() const { return m_toggleRevealCommand; }
    [[nodiscard]] RelayCommand *OpenInEditorCommand() const { return m_openInEditorCommand; }
    [[nodiscard]] AsyncRelayCommand *CopyCommand() const { return m_copyCommand; }
    [[nodiscard]] AsyncRelayCommand *SaveCommand() const { return m_saveCommand; }

    // Hands the text to the page's editor under EditorFileName; nothing when CanOpenInEditor is false.
    void OpenInEditor();
    // Empties the text and masks it again.
    void Clear() override;

Q_SIGNALS:
    void TextChanged();
    void IsRevealedChanged();
    void IsJsonChanged();
    // Every flag derived from the text and the reveal state.
    void StateChanged();

private:
    void SetIsJson(bool value);
    [[nodiscard]] QCoro::Task<> TestJsonAsync(QString text, quint64 generation);

    OutputFieldOptions m_options;
    QString m_text;
    bool m_isRevealed = false;
    bool m_isJson = false;
    quint64 m_textGeneration = 0; // a pool answer for an older text is dropped
    RelayCommand *m_toggleRevealCommand;
    RelayCommand *m_openInEditorCommand;
    AsyncRelayCommand *m_copyCommand;
    AsyncRelayCommand *m_saveCommand;
};

} // namespace quorin::ui::tools
