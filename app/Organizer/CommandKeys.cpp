#include "app/Organizer/CommandKeys.h"

#include "ui/commands/FeatureController.h"

#include <QKeySequence>

namespace lumivelle::organizer {

namespace {

// Whether the gesture, in Qt's portable notation, is exactly this one key combination.
bool Matches(const char *gesture, QKeyCombination pressed)
{
    if (gesture == nullptr) {
        return false;
    }
    const QKeySequence sequence(QString::fromLatin1(gesture), QKeySequence::PortableText);
    return sequence.count() == 1 && sequence[0] == pressed;
}

} // namespace

CommandKeys::CommandKeys(QObject *parent)
    : QObject(parent)
{ }

QObject *CommandKeys::ControllerObject() const
{
    return m_controller;
}

void CommandKeys::SetController(QObject *value)
{
    auto *controller = qobject_cast<quorin::ui::commands::FeatureController *>(value);
    if (m_controller == controller) {
        return;
    }
    m_controller = controller;
    Q_EMIT ControllerChanged();
}

QObject *CommandKeys::commandFor(int key, int modifiers) const
{
    if (!m_controller) {
        return nullptr;
    }
    // The keypad flag says where a key is, not which; gestures do not name it.
    const auto held = Qt::KeyboardModifiers(modifiers) & ~Qt::KeypadModifier;
    const QKeyCombination pressed(held, Qt::Key(key));
    const auto declarations = m_controller->Declarations();
    for (std::size_t i = 0; i < declarations.size(); ++i) {
        if (Matches(declarations[i].Gesture, pressed) || Matches(declarations[i].AlternateGesture, pressed)) {
            return m_controller->CommandAt(i);
        }
    }
    return nullptr;
}

} // namespace lumivelle::organizer
