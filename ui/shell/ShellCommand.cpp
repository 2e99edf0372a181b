/*
 * Ties a command object to a translated title and a key gesture. The constructor only stores the
 * default gesture as text; ApplyOverride turns it, or the user's override, into the active
 * gesture, so it has to run once before any key is bound. ParseGesture is the single gate for
 * gesture texts and accepts both notations by way of ToPortable.
 */
#include "ui/shell/ShellCommand.h"

#include "platform/core/Errors.h"
#include "platform/localization/Localizer.h"

#include <QMetaObject>

namespace quorin::ui::shell {

namespace {

struct KeyAlias {
    const char *Name;
    const char *Portable;
};

// Key names of the other gesture notation that Qt spells as the character itself.
constexpr KeyAlias keyAliases[] = {
    {"OemComma", ","}, {"OemPeriod", "."}, {"OemMinus", "-"}, {"OemPlus", "+"},
    {"OemQuestion", "/"}, {"OemSemicolon", ";"}, {"OemQuotes", "'"}, {"OemTilde", "`"},
    {"OemOpenBrackets", "["}, {"OemCloseBrackets", "]"}, {"OemPipe", "\\"},
};

// Only the part after the last plus sign is looked up: "Ctrl+OemComma" becomes "Ctrl+,". "Ctrl++"
// splits into "Ctrl" and two empty parts, matches no alias and is joined back unchanged.
QString ToPortable(const QString &text)
{
    QStringList parts = text.trimmed().split(QLatin1Char('+'));
    QString &key = parts.last();
    for (const KeyAlias &alias : keyAliases) {
        if (key.compare(QLatin1String(alias.Name), Qt::CaseInsensitive) == 0) {
            key = QLatin1String(alias.Portable);
        }
    }
    return parts.join(QLatin1Char('+'));
}

} // namespace

ShellCommand::ShellCommand(QString id, QString titleKey, QObject *command, std::optional<QString> defaultGesture,
                           QObject *parent)
    : QObject(parent)
    , m_id(std::move(id))
    , m_titleKey(std::move(titleKey))
    , m_command(command)
    , m_defaultGesture(std::move(defaultGesture))
{
    if (m_command == nullptr) {
        throw core::ArgumentNullException(QStringLiteral("command"));
    }
    m_command->setParent(this);
    // Title() looks its text up on each read, so bindings need just this signal to show the new
    // language.
    connect(&localization::Localizer::Current(), &localization::Localizer::TextsChanged, this,
            &ShellCommand::TitleChanged);
}

QString ShellCommand::Title() const
{
    return localization::Localizer::Current().Get(m_titleKey);
}

QString ShellCommand::GestureText() const
{
    return m_gesture ? m_gesture->toString(QKeySequence::PortableText) : QString();
}

void ShellCommand::SetDefaultAlternates(const QStringList &gestures)
{
    m_defaultAlternates.clear();
    for (const QString &text : gestures) {
        if (const std::optional<QKeySequence> gesture = ParseGesture(text)) {
            m_defaultAlternates.append(*gesture);
        }
    }
}

QList<QKeySequence> ShellCommand::KeyBindings() const
{
    if (!m_gesture) {
        return {};
    }
    QList<QKeySequence> bindings {*m_gesture};
    // The parsed sequences are compared, not the texts, so an override that spells the default
    // combination differently keeps the alternates. With default "Ctrl+OemPlus" and alternate
    // "Ctrl+=", both are bound; an override of "Ctrl+P" leaves only that one.
    if (m_defaultGesture && m_gesture == ParseGesture(*m_defaultGesture)) {
        bindings.append(m_defaultAlternates);
    }
    return bindings;
}

std::optional<QKeySequence> ShellCommand::ParseGesture(const QString &text)
{
    if (text.trimmed().isEmpty()) {
        return std::nullopt;
    }
    const QKeySequence sequence = QKeySequence::fromString(ToPortable(text), QKeySequence::PortableText);
    // A sequence of several strokes, such as "Ctrl+K, Ctrl+C", has a count of 2 and is refused.
    if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown || sequence[0].key() == 0) {
        return std::nullopt;
    }
    return sequence;
}

void ShellCommand::ApplyOverride(const std::map<QString, QString> &overrides)
{
    const auto found = overrides.find(m_id);
    const std::optional<QString> text = found != overrides.end() ? std::optional(found->second) : m_defaultGesture;
    // The gesture is worked out afresh on every call, so dropping an override brings the default
    // back. The old value is kept to signal real changes only.
    const std::optional<QKeySequence> previous = std::exchange(m_gesture, std::nullopt);
    if (text && !text->trimmed().isEmpty()) {
        m_gesture = ParseGesture(*text);
        if (!m_gesture && m_defaultGesture) {
            m_gesture = ParseGesture(*m_defaultGesture);
        }
    }
    if (m_gesture != previous) {
        Q_EMIT GestureChanged();
    }
}

bool ShellCommand::TryExecute()
{
    // An object without a "canExecute" property yields an invalid value, which reads as false, so
    // it is not run.
    if (!m_command->property("canExecute").toBool()) {
        return false;
    }
    QMetaObject::invokeMethod(m_command, "execute", Qt::DirectConnection);
    return true;
}

} // namespace quorin::ui::shell
