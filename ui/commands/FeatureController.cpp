/*
 * Builds a relay command for each declaration, chosen by which kind of function its Run holds, and
 * publishes it as a property under the declared name. Declarations and commands are kept in two
 * vectors filled in the same order, so one index addresses both, and lookups by name or position
 * rely on that.
 */
#include "ui/commands/FeatureController.h"

#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"

namespace quorin::ui::commands {

namespace {

template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

QObject *MakeCommand(const CommandDeclaration &declaration, QObject *parent)
{
    // Calling an empty std::function throws, so a missing rule is replaced by one that returns
    // true.
    const RelayCommand::Predicate enabled = declaration.Enabled ? declaration.Enabled : [] { return true; };
    return std::visit(Overloaded {
                          [&](const Plain &run) -> QObject * { return new RelayCommand(run, enabled, parent); },
                          [&](const WithParameter &run) -> QObject * {
                              return new RelayCommand(RelayCommand::Action(run), enabled, parent);
                          },
                          [&](const Async &run) -> QObject * {
                              // The adapter holds its own copy of run and drops the stop token,
                              // since a declared task takes none.
                              return new AsyncRelayCommand(
                                  [run](std::stop_token) { return run(); }, enabled, parent);
                          },
                          [&](const AsyncWithParameter &run) -> QObject * {
                              return new AsyncRelayCommand(
                                  [run](QVariant parameter, std::stop_token) { return run(std::move(parameter)); },
                                  enabled, parent);
                          },
                      },
        declaration.Run);
}

} // namespace

void FeatureController::Declare(std::vector<CommandDeclaration> declarations)
{
    // A second call would replace the declarations but append to the commands, and the shared
    // index would no longer match.
    Q_ASSERT(m_declarations.empty());
    m_declarations = std::move(declarations);
    for (const CommandDeclaration &declaration : m_declarations) {
        QObject *command = MakeCommand(declaration, this);
        command->setObjectName(QString::fromLatin1(declaration.Name));
        m_commands.push_back(command);
        insert(QString::fromLatin1(declaration.Name), QVariant::fromValue(command));
    }
}

QObject *FeatureController::Command(QByteArrayView name) const
{
    // If a name were declared twice, this would find the first command, while the map property
    // would hold the last one inserted.
    for (std::size_t i = 0; i < m_declarations.size(); ++i) {
        if (name == QByteArrayView(m_declarations[i].Name)) {
            return m_commands[i];
        }
    }
    return nullptr;
}

void FeatureController::RaiseCanExecute() const
{
    for (QObject *command : m_commands) {
        if (auto *plain = qobject_cast<RelayCommand *>(command)) {
            plain->RaiseCanExecuteChanged();
        } else if (auto *async = qobject_cast<AsyncRelayCommand *>(command)) {
            async->RaiseCanExecuteChanged();
        }
    }
}

// The map stores what this returns instead of the view's input, so a write from QML leaves the
// command in place.
QVariant FeatureController::updateValue(const QString &key, const QVariant &)
{
    return value(key);
}

} // namespace quorin::ui::commands
