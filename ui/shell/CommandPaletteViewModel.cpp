/*
 * Filters the provider's commands by the typed query, sorts them by title and tracks one
 * highlighted result. Query edits and opening both go through Refresh, which rebuilds the list and
 * resets the highlight to its first row. Executing closes the palette before the command runs.
 */
#include "ui/shell/CommandPaletteViewModel.h"

#include "platform/localization/Localizer.h"
#include "ui/RelayCommand.h"
#include "ui/shell/ShellCommand.h"

#include <QCollator>

#include <algorithm>

namespace quorin::ui::shell {

namespace {

// Every space-separated token anywhere in the title, ignoring case; or the whole query inside the id.
bool Matches(const ShellCommand &command, const QString &title, const QString &query)
{
    // The id is tested against the whole query and the title token by token: "op fi" finds the
    // title "Open File" because both pieces occur in it, in whatever order.
    if (query.isEmpty() || command.Id().contains(query, Qt::CaseInsensitive)) {
        return true;
    }
    const QStringList tokens = query.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return std::all_of(tokens.begin(), tokens.end(),
                       [&title](const QString &token) { return title.contains(token, Qt::CaseInsensitive); });
}

} // namespace

CommandPaletteViewModel::CommandPaletteViewModel(CommandsProvider commands, QObject *parent)
    : QObject(parent)
    , m_commands(std::move(commands))
    , m_results(new RefList<ShellCommand>(this))
    , m_openCommand(new RelayCommand([this] { Open(); }, this))
    , m_closeCommand(new RelayCommand([this] { Close(); }, this))
    , m_executeSelectedCommand(new RelayCommand([this] { ExecuteSelected(); }, this))
{
}

void CommandPaletteViewModel::SetQuery(const QString &value)
{
    if (m_query == value) {
        return;
    }
    m_query = value;
    Refresh();
    Q_EMIT QueryChanged();
}

void CommandPaletteViewModel::SetSelected(ShellCommand *value)
{
    if (m_selected == value) {
        return;
    }
    m_selected = value;
    Q_EMIT SelectedChanged();
}

void CommandPaletteViewModel::SetIsOpen(bool value)
{
    if (m_isOpen == value) {
        return;
    }
    m_isOpen = value;
    Q_EMIT IsOpenChanged();
}

void CommandPaletteViewModel::Refresh()
{
    // Only the matching ignores outer spaces; m_query keeps the text as typed, so the bound input
    // is not rewritten.
    const QString query = m_query.trimmed();
    m_results->Clear();
    // Holds the title read once per refresh, so that filtering and sorting work on the same text
    // without looking it up for each comparison.
    struct Candidate {
        ShellCommand *Command;
        QString Title;
    };
    std::vector<Candidate> matches;
    for (ShellCommand *command : m_commands()) {
        QString title = command->Title();
        if (Matches(*command, title, query)) {
            matches.push_back({command, std::move(title)});
        }
    }
    // Built on every refresh, so the order follows the format culture in force at that moment.
    QCollator collator(localization::Localizer::Current().FormatCulture());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Stable, so commands whose titles compare equal keep the provider's order.
    std::stable_sort(matches.begin(), matches.end(), [&collator](const Candidate &a, const Candidate &b) {
        return collator.compare(a.Title, b.Title) < 0;
    });
    for (const Candidate &match : matches) {
        m_results->Append(match.Command);
    }
    SetSelected(matches.empty() ? nullptr : matches.front().Command);
}

void CommandPaletteViewModel::Open()
{
    // Noted before the clear, so QueryChanged is sent only if there was text to remove. The
    // refresh runs either way, since the provider may return different commands by now.
    const bool queryChanged = !m_query.isEmpty();
    m_query.clear();
    Refresh();
    if (queryChanged) {
        Q_EMIT QueryChanged();
    }
    SetIsOpen(true);
}

void CommandPaletteViewModel::Close()
{
    SetIsOpen(false);
}

void CommandPaletteViewModel::ExecuteSelected()
{
    ShellCommand *command = m_selected != nullptr ? m_selected : (m_results->Count() > 0 ? m_results->At(0) : nullptr);
    if (command == nullptr) {
        return;
    }
    // The command is already held in a local, so handlers of IsOpenChanged that alter the
    // selection or the results do not change which one runs.
    SetIsOpen(false);
    command->TryExecute();
}

void CommandPaletteViewModel::MoveSelection(int delta)
{
    const int count = m_results->Count();
    // std::clamp needs its upper bound to be no less than its lower one, which count - 1 would
    // break for an empty list.
    if (count == 0) {
        return;
    }
    // This is -1 when nothing listed is selected, so a delta of 1 then lands on row 0. With five
    // results, row 4 plus 1 gives 5 and is clamped back to 4.
    const int current = m_results->IndexOf(m_selected);
    SetSelected(m_results->At(std::clamp(current + delta, 0, count - 1)));
}

} // namespace quorin::ui::shell
