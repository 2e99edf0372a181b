#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace quorin::ui::commands {
class FeatureController;
}

namespace lumivelle::organizer {

// The keys of a view's commands as their declarations give them (the gesture and the alternate one), so
// that a view which handles its own keys reads them from the one place they are declared. UI thread only.
class CommandKeys : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ ControllerObject WRITE SetController NOTIFY ControllerChanged)

public:
    explicit CommandKeys(QObject *parent = nullptr);

    // The controller whose declarations give the keys; anything else gives none.
    [[nodiscard]] QObject *ControllerObject() const;
    void SetController(QObject *value);

    // The declared command that key with modifiers (as a key event carries them) starts, or null.
    Q_INVOKABLE [[nodiscard]] QObject *commandFor(int key, int modifiers) const;

Q_SIGNALS:
    void ControllerChanged();

private:
    QPointer<quorin::ui::commands::FeatureController> m_controller;
};

} // namespace lumivelle::organizer
