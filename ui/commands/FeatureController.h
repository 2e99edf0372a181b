#pragma once

#include "ui/commands/CommandDeclaration.h"

#include <QByteArrayView>
#include <QQmlPropertyMap>

#include <span>
#include <vector>

namespace quorin::ui::commands {

// One feature of a page (its marks, its search, its printing …): its state as properties of its own and
// its commands, each declared once. Every declared command is a property of the controller for the view
// ("reader.marks.deleteCommand"); the view cannot replace one. A controller derives from this class with
// Q_OBJECT and passes itself to the constructor, so the view sees its own properties too. UI thread only.
class FeatureController : public QQmlPropertyMap
{
    Q_OBJECT

public:
    // The command declared under name, or null.
    [[nodiscard]] QObject *Command(QByteArrayView name) const;
    // Every declared command in declaration order, with its declaration: for the palette and the keys.
    [[nodiscard]] std::span<const CommandDeclaration> Declarations() const { return m_declarations; }
    [[nodiscard]] QObject *CommandAt(std::size_t index) const { return m_commands.at(index); }

    // Asks every command to read its availability again; call it when state an enabling rule reads changes.
    void RaiseCanExecute() const;

protected:
    template <class Derived>
    FeatureController(Derived *self, QObject *parent)
        : QQmlPropertyMap(self, parent)
    { }

    // Creates the commands, each a child of this controller and a property of it. Called once, from the
    // derived constructor.
    void Declare(std::vector<CommandDeclaration> declarations);

    QVariant updateValue(const QString &key, const QVariant &input) override;

private:
    std::vector<CommandDeclaration> m_declarations;
    std::vector<QObject *> m_commands;
};

} // namespace quorin::ui::commands
