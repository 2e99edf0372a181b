#pragma once

#include "ui/Tools/ToolField.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace quorin::ui {
class AsyncRelayCommand;
class RelayCommand;
} // namespace quorin::ui

namespace quorin::ui::tools {

// What a tool page sets when it makes a text input; everything else starts empty.
struct TextFieldOptions {
    bool Multiline = false;
    bool Mono = false;
    bool Secret = false;
    std::optional<QString> PlaceholderKey;
    double MinHeight = 120;
    bool CanLoadFile = false;
    std::function<QString()> Generator;
};

// A text input, single- or multi-line. A secret one is masked in place until revealed; the page masks
// it again when the user leaves. Its small buttons fill it from a generator, the clipboard or a file of
// at most LoadFileLimit bytes.
class TextField : public ToolField
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Fields are made by their tool page")
    Q_PROPERTY(QString text READ Text WRITE SetText NOTIFY TextChanged)
    Q_PROPERTY(QString placeholder READ Placeholder NOTIFY TextsChanged)
    Q_PROPERTY(bool isMultiline READ IsMultiline CONSTANT)
    Q_PROPERTY(bool isSingleLine READ IsSingleLine CONSTANT)
    Q_PROPERTY(bool isMono READ IsMono CONSTANT)
    Q_PROPERTY(bool isSecret READ IsSecret CONSTANT)
    Q_PROPERTY(double minHeight READ MinHeight CONSTANT)
    Q_PROPERTY(bool canLoadFile READ CanLoadFile CONSTANT)
    Q_PROPERTY(bool showPaste READ ShowPaste CONSTANT)
    Q_PROPERTY(bool isSingleLinePlain READ IsSingleLinePlain CONSTANT)
    Q_PROPERTY(bool hasGenerator READ HasGenerator NOTIFY HasGeneratorChanged)
    Q_PROPERTY(bool isRevealed READ IsRevealed WRITE SetIsRevealed NOTIFY IsRevealedChanged)
    Q_PROPERTY(bool isMultilineMasked READ IsMultilineMasked NOTIFY IsRevealedChanged)
    Q_PROPERTY(bool isMultilineShown READ IsMultilineShown NOTIFY IsRevealedChanged)
    Q_PROPERTY(quorin::ui::RelayCommand *toggleRevealCommand READ ToggleRevealCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *generateCommand READ GenerateCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *pasteCommand READ PasteCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *loadFileCommand READ LoadFileCommand CONSTANT)
    Q_MOC_INCLUDE("ui/AsyncRelayCommand.h")
    Q_MOC_INCLUDE("ui/RelayCommand.h")

public:
    // Files above this size are refused by the load button: a text box never receives an unbounded file.
    static constexpr qint64 LoadFileLimit = 5 * 1024 * 1024;

    TextField(ToolPageViewModel *page, QString labelKey, std::optional<QString> hintKey, TextFieldOptions options = {});

    [[nodiscard]] QString Kind() const override { return QStringLiteral("text"); }

    [[nodiscard]] const QString &Text() const { return m_text; }
    void SetText(const QString &value);
    [[nodiscard]] QString Placeholder() const;
    [[nodiscard]] bool IsMultiline() const { return m_options.Multiline; }
    [[nodiscard]] bool IsSingleLine() const { return !m_options.Multiline; }
    [[nodiscard]] bool IsMono() const { return m_options.Mono; }
    [[nodiscard]] bool IsSecret() const { return m_options.Secret; }
    [[nodiscard]] double MinHeight() const { return m_options.MinHeight; }
    [[nodiscard]] bool CanLoadFile() const { return m_options.CanLoadFile; }
    [[nodiscard]] bool ShowPaste() const { return m_options.Multiline || m_options.Secret; }
    [[nodiscard]] bool IsSingleLinePlain() const { return !m_options.Multiline && !m_options.Secret; }
    [[nodiscard]] bool IsMultilineMasked() const { return m_options.Multiline && m_options.Secret && !m_isRevealed; }
    [[nodiscard]] bool IsMultilineShown() const { return m_options.Multiline && (!m_options.Secret || m_isRevealed); }

    [[nodiscard]] const std::function<QString()> &Generator() const { return m_options.Generator; }
    // Every assignment announces HasGenerator, even of the same function.
    void SetGenerator(std::function<QString()> generator);
    [[nodiscard]] bool HasGenerator() const { return static_cast<bool>(m_options.Generator); }

    [[nodiscard]] bool IsRevealed() const { return m_isRevealed; }
    void SetIsRevealed(bool value);

    [[nodiscard]] RelayCommand *ToggleRevealCommand() const { return m_toggleRevealCommand; }
    [[nodiscard]] RelayCommand *GenerateCommand() const { return m_generateCommand; }
    [[nodiscard]] AsyncRelayCommand *PasteCommand() const { return m_pasteCommand; }
    [[nodiscard]] AsyncRelayCommand *LoadFileCommand() const { return m_loadFileCommand; }

    // Replaces the text with the generator's value and raises Generated; nothing without a generator.
    void Generate();
    // Replaces the whole text with the clipboard's text; nothing when the clipboard holds none.
    [[nodiscard]] QCoro::Task<> PasteAsync();
    // Asks for one file and reads it as text (UTF-8 unless a byte-order mark says otherwise). A file above
    // LoadFileLimit is refused with a message in the page's error and the text stays as it was; a read
    // failure reaches the caller.
    [[nodiscard]] QCoro::Task<> LoadFileAsync();

    // Empties the text and masks it again.
    void Clear() override;

Q_SIGNALS:
    void TextChanged();
    void HasGeneratorChanged();
    void IsRevealedChanged();
    void Generated();

private:
    TextFieldOptions m_options;
    QString m_text;
    bool m_isRevealed = false;
    RelayCommand *m_toggleRevealCommand;
    RelayCommand *m_generateCommand;
    AsyncRelayCommand *m_pasteCommand;
    AsyncRelayCommand *m_loadFileCommand;
};

} // namespace quorin::ui::tools
