#pragma once

#include "ui/shell/ObjectRefListModel.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace quorin::ui {
class RelayCommand;
}

namespace quorin::ui::shell {

class ShellCommand;

// The searchable list of every command shown in the palette overlay. The provider is asked on every
// refresh, so commands and overrides registered later show up. UI thread only.
class CommandPaletteViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the shell")
    Q_PROPERTY(QString query READ Query WRITE SetQuery NOTIFY QueryChanged)
    Q_PROPERTY(quorin::ui::shell::ShellCommand *selected READ Selected WRITE SetSelected NOTIFY SelectedChanged)
    Q_PROPERTY(bool isOpen READ IsOpen NOTIFY IsOpenChanged)
    Q_PROPERTY(quorin::ui::shell::ObjectRefListModel *results READ Results CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *openCommand READ OpenCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *closeCommand READ CloseCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *executeSelectedCommand READ ExecuteSelectedCommand CONSTANT)
    Q_MOC_INCLUDE("ui/RelayCommand.h")
    Q_MOC_INCLUDE("ui/shell/ShellCommand.h")

public:
    using CommandsProvider = std::function<QList<ShellCommand *>()>;

    explicit CommandPaletteViewModel(CommandsProvider commands, QObject *parent = nullptr);

    [[nodiscard]] const QString &Query() const { return m_query; }
    // Refreshes the results before announcing the change.
    void SetQuery(const QString &value);
    [[nodiscard]] ShellCommand *Selected() const { return m_selected; }
    void SetSelected(ShellCommand *value);
    [[nodiscard]] bool IsOpen() const { return m_isOpen; }
    [[nodiscard]] RefList<ShellCommand> *Results() const { return m_results; }
    [[nodiscard]] RelayCommand *OpenCommand() const { return m_openCommand; }
    [[nodiscard]] RelayCommand *CloseCommand() const { return m_closeCommand; }
    [[nodiscard]] RelayCommand *ExecuteSelectedCommand() const { return m_executeSelectedCommand; }

    // Starts from an empty query every time.
    void Open();
    // Keeps the query and results until the next Open.
    void Close();
    // Runs the selection, or the first result; closes first. Nothing happens without results.
    void ExecuteSelected();
    // Moves the highlight by delta, clamped to the results.
    Q_INVOKABLE void moveSelection(int delta) { MoveSelection(delta); }
    void MoveSelection(int delta);

Q_SIGNALS:
    void QueryChanged();
    void SelectedChanged();
    void IsOpenChanged();

private:
    void Refresh();
    void SetIsOpen(bool value);

    CommandsProvider m_commands;
    RefList<ShellCommand> *m_results;
    RelayCommand *m_openCommand;
    RelayCommand *m_closeCommand;
    RelayCommand *m_executeSelectedCommand;
    QString m_query;
    ShellCommand *m_selected = nullptr;
    bool m_isOpen = false;
};

} // namespace quorin::ui::shell
