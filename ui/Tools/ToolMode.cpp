/*
 * Keeps a mode's inputs, actions and outputs in three list models and looks up its texts by key at
 * each read. The page fills the lists and sets the run flag; after a language change Refresh
 * passes the news on to every field and action.
 */
#include "ui/Tools/ToolMode.h"

#include "platform/localization/Localizer.h"

namespace quorin::ui::tools {

ToolMode::ToolMode(QString titleKey, std::optional<QString> emptyKey)
    : m_titleKey(std::move(titleKey))
    , m_emptyKey(std::move(emptyKey))
    , m_inputs(new ObjectListModel<ToolField>(this))
    , m_actions(new ObjectListModel<ToolAction>(this))
    , m_outputs(new ObjectListModel<ToolField>(this))
{ }

QString ToolMode::Title() const
{
    return localization::Localizer::Current().Get(m_titleKey);
}

ToolAction *ToolMode::AddAction(std::unique_ptr<ToolAction> action)
{
    // Taken before the move, which leaves the unique_ptr null.
    ToolAction *added = action.get();
    m_actions->Append(std::move(action));
    return added;
}

QString ToolMode::EmptyText() const
{
    return localization::Localizer::Current().Get(m_emptyKey.value_or(QStringLiteral("tool.empty")));
}

void ToolMode::SetHasRun(bool value)
{
    if (m_hasRun == value) {
        return;
    }
    m_hasRun = value;
    // ShowEmpty is the opposite of this flag, so both signals go out together.
    Q_EMIT HasRunChanged();
    Q_EMIT ShowEmptyChanged();
}

QList<ToolField *> ToolMode::AllFields() const
{
    QList<ToolField *> fields;
    for (const ObjectListModel<ToolField> *list : {m_inputs, m_outputs}) {
        for (int row = 0; row < list->Count(); ++row) {
            fields.append(list->At(row));
        }
    }
    return fields;
}

void ToolMode::Refresh()
{
    Q_EMIT TitleChanged();
    Q_EMIT EmptyTextChanged();
    for (ToolField *field : AllFields()) {
        field->Refresh();
    }
    for (int row = 0; row < m_actions->Count(); ++row) {
        m_actions->At(row)->Refresh();
    }
}

} // namespace quorin::ui::tools
