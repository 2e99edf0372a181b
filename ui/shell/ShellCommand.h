#pragma once

#include <QKeySequence>
#include <QObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace quorin::ui::shell {

// One action that a shortcut or the command palette can start. The work is a command object with a
// "canExecute" property and an "execute()" invokable (RelayCommand or AsyncRelayCommand); the shell keeps it
// alive as long as this object. Gestures use the portable key-sequence notation ("Ctrl+Shift+P"); the
// names "OemComma" and friends of the other notation are accepted too. UI thread only.
class ShellCommand : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString id READ Id CONSTANT)
    Q_PROPERTY(QString title READ Title NOTIFY TitleChanged)
    Q_PROPERTY(QString gestureText READ GestureText NOTIFY GestureChanged)
    Q_PROPERTY(QObject *command READ Command CONSTANT)

public:
    // Takes ownership of command (it becomes a child). The default gesture is not parsed here.
    ShellCommand(QString id, QString titleKey, QObject *command, std::optional<QString> defaultGesture,
                 QObject *parent = nullptr);

    [[nodiscard]] const QString &Id() const { return m_id; }
    [[nodiscard]] const QString &TitleKey() const { return m_titleKey; }
    [[nodiscard]] QObject *Command() const { return m_command; }
    [[nodiscard]] const std::optional<QString> &DefaultGesture() const { return m_defaultGesture; }
    [[nodiscard]] const std::optional<QKeySequence> &Gesture() const { return m_gesture; }
    // Looked up on every read, so it follows the language.
    [[nodiscard]] QString Title() const;
    [[nodiscard]] QString GestureText() const;

    // Further combinations that run the command while it keeps its default gesture, for a key that
    // keyboard layouts reach in two ways ("Ctrl++" and "Ctrl+="). They are not shown; an override of the
    // gesture replaces them all. Texts that are no gesture are left out.
    void SetDefaultAlternates(const QStringList &gestures);
    // Every combination bound to the command: its gesture, then the alternates that apply.
    [[nodiscard]] QList<QKeySequence> KeyBindings() const;

    // The override stored under Id (even an empty one) wins over the default; a blank text leaves no
    // gesture, and a text that is no gesture falls back to the default.
    void ApplyOverride(const std::map<QString, QString> &overrides);
    // Runs the command when it can execute; returns whether it ran.
    bool TryExecute();

    // A single key combination in either notation, or nothing.
    [[nodiscard]] static std::optional<QKeySequence> ParseGesture(const QString &text);

Q_SIGNALS:
    void TitleChanged();
    void GestureChanged();

private:
    QString m_id;
    QString m_titleKey;
    QObject *m_command;
    std::optional<QString> m_defaultGesture;
    std::optional<QKeySequence> m_gesture;
    QList<QKeySequence> m_defaultAlternates;
};

} // namespace quorin::ui::shell
