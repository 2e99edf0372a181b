#pragma once

#include "ui/ObjectListModel.h"
#include "ui/Tools/ToolAction.h"
#include "ui/Tools/ToolField.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace quorin::ui::tools {

// One mode of a tool page: a titled group of inputs, a row of actions and the outputs. It holds no logic:
// the page fills it once, runs its actions and marks it as run. Before its first run the view shows its
// empty text instead of the outputs.
class ToolMode : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ Title NOTIFY TitleChanged)
    Q_PROPERTY(quorin::ui::ObjectListModelBase *inputs READ InputsModel CONSTANT)
    Q_PROPERTY(quorin::ui::ObjectListModelBase *actions READ ActionsModel CONSTANT)
    Q_PROPERTY(quorin::ui::ObjectListModelBase *outputs READ OutputsModel CONSTANT)
    Q_PROPERTY(QString emptyText READ EmptyText NOTIFY EmptyTextChanged)
    Q_PROPERTY(bool hasRun READ HasRun NOTIFY HasRunChanged)
    Q_PROPERTY(bool showEmpty READ ShowEmpty NOTIFY ShowEmptyChanged)

public:
    explicit ToolMode(QString titleKey, std::optional<QString> emptyKey = std::nullopt);

    [[nodiscard]] const QString &TitleKey() const { return m_titleKey; }
    [[nodiscard]] QString Title() const;
    [[nodiscard]] ObjectListModel<ToolField> &Inputs() const { return *m_inputs; }
    [[nodiscard]] ObjectListModel<ToolAction> &Actions() const { return *m_actions; }
    [[nodiscard]] ObjectListModel<ToolField> &Outputs() const { return *m_outputs; }

    // Appends a field or an action and hands back the object, which the mode now owns.
    template<typename T>
    T *AddInput(std::unique_ptr<T> field)
    {
        T *added = field.get();
        m_inputs->Append(std::move(field));
        return added;
    }
    template<typename T>
    T *AddOutput(std::unique_ptr<T> field)
    {
        T *added = field.get();
        m_outputs->Append(std::move(field));
        return added;
    }
    ToolAction *AddAction(std::unique_ptr<ToolAction> action);

    [[nodiscard]] const std::optional<QString> &EmptyKey() const { return m_emptyKey; }
    // Announces nothing; the next read of EmptyText uses it.
    void SetEmptyKey(std::optional<QString> value) { m_emptyKey = std::move(value); }
    [[nodiscard]] QString EmptyText() const;

    [[nodiscard]] bool HasRun() const { return m_hasRun; }
    void SetHasRun(bool value);
    [[nodiscard]] bool ShowEmpty() const { return !m_hasRun; }

    // The inputs followed by the outputs, as they are at the moment of the call.
    [[nodiscard]] QList<ToolField *> AllFields() const;
    // Announces the title and the empty text, then refreshes every field and action, after a language change.
    void Refresh();
    [[nodiscard]] QString ToString() const { return Title(); }

Q_SIGNALS:
    void TitleChanged();
    void EmptyTextChanged();
    void HasRunChanged();
    void ShowEmptyChanged();

private:
    [[nodiscard]] ObjectListModelBase *InputsModel() const { return m_inputs; }
    [[nodiscard]] ObjectListModelBase *ActionsModel() const { return m_actions; }
    [[nodiscard]] ObjectListModelBase *OutputsModel() const { return m_outputs; }

    QString m_titleKey;
    std::optional<QString> m_emptyKey;
    ObjectListModel<ToolField> *m_inputs;
    ObjectListModel<ToolAction> *m_actions;
    ObjectListModel<ToolField> *m_outputs;
    bool m_hasRun = false;
};

} // namespace quorin::ui::tools
