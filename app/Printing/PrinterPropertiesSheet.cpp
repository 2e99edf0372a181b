/*
 * Keeps one printer's option lists with an index into each, and turns those indices back into
 * print settings. Opening fills the lists and derives the indices from the settings passed in, the
 * setters move an index within its list, and accepting closes the sheet and hands the owner the
 * kept settings with the chosen entries written over them. The paper index counts straight into
 * its list, whereas the source and quality indices are one higher than the list position, because
 * their entry 0 stands for the printer's own default.
 */
#include "app/Printing/PrinterPropertiesSheet.h"

#include "platform/localization/Localizer.h"
#include "ui/RelayCommand.h"

#include <algorithm>

namespace lumivelle::printing {

using quorin::localization::Localizer;

namespace {

// The position of value in list plus one (the entry before the list leaves the setting to the
// printer); 0 without a value or when the list does not hold it.
template<typename List, typename Value, typename Same>
int EntryOf(const List &list, const std::optional<Value> &value, Same same)
{
    if (!value) {
        return 0;
    }
    // With the sources Auto, Tray1 and Tray2, the value "Tray2" is found at position 2 and gives
    // 3.
    const auto found = std::find_if(list.begin(), list.end(), [&](const auto &item) { return same(item, *value); });
    return found == list.end() ? 0 : static_cast<int>(found - list.begin()) + 1;
}

} // namespace

PrinterPropertiesSheet::PrinterPropertiesSheet(AcceptedHandler accepted, QObject *parent)
    : QObject(parent)
    , m_accepted(std::move(accepted))
    , m_acceptCommand(new quorin::ui::RelayCommand(
          [this] {
              // Closing leaves the lists, indices and settings in place, so Chosen still reads the
              // sheet's state on the next line.
              SetIsOpen(false);
              m_accepted(Chosen());
          },
          [this] { return m_isOpen; }, this))
    , m_cancelCommand(new quorin::ui::RelayCommand([this] { SetIsOpen(false); }, this))
{
    // The accept command may run only while the sheet is open, so it has to ask again each time
    // that changes.
    connect(this, &PrinterPropertiesSheet::IsOpenChanged, m_acceptCommand,
        &quorin::ui::RelayCommand::RaiseCanExecuteChanged);
    // The entry names are translated when they are read, so a new language needs the lists read
    // again.
    connect(&Localizer::Current(), &Localizer::TextsChanged, this, &PrinterPropertiesSheet::ChoicesChanged);
}

void PrinterPropertiesSheet::Open(const QString &printer, PrinterOptions options, PrinterSettings settings)
{
    // Compares the dimensions and ignores the names. The lambda refers to settings, which may
    // therefore be moved from only after the last search.
    const auto samePaper = [&](const QPageSize &size) { return size.isEquivalentTo(settings.PaperSize); };
    if (std::none_of(options.PaperSizes.begin(), options.PaperSizes.end(), samePaper)) {
        options.PaperSizes.insert(options.PaperSizes.begin(), settings.PaperSize);
    }
    // The insertion above guarantees a match, so the index is valid: for A5 and Letter with A4
    // set, the list becomes A4, A5, Letter and the index 0.
    m_paperIndex = static_cast<int>(
        std::find_if(options.PaperSizes.begin(), options.PaperSizes.end(), samePaper) - options.PaperSizes.begin());
    m_sourceIndex = EntryOf(options.Sources, settings.Source,
        [](const PrinterChoice &choice, const QString &key) { return choice.Key == key; });
    m_qualityIndex = EntryOf(options.Resolutions, settings.Resolution, std::equal_to<int>());
    m_printer = printer;
    m_options = std::move(options);
    m_settings = std::move(settings);
    // Announced before the sheet opens, so that it shows the new printer's lists and not the
    // previous ones.
    Q_EMIT ChoicesChanged();
    SetIsOpen(true);
}

QStringList PrinterPropertiesSheet::PaperSizeNames() const
{
    QStringList names;
    for (const QPageSize &size : m_options.PaperSizes) {
        names.append(size.name());
    }
    return names;
}

QStringList PrinterPropertiesSheet::SourceNames() const
{
    QStringList names {Localizer::Current().Get(QStringLiteral("pdf.print.properties.printerDefault"))};
    for (const PrinterChoice &choice : m_options.Sources) {
        names.append(choice.Name);
    }
    return names;
}

QStringList PrinterPropertiesSheet::QualityNames() const
{
    const Localizer &texts = Localizer::Current();
    QStringList names {texts.Get(QStringLiteral("pdf.print.properties.printerDefault"))};
    for (const int dpi : m_options.Resolutions) {
        names.append(texts.Format(QStringLiteral("pdf.print.properties.dpi"), {dpi}));
    }
    return names;
}

void PrinterPropertiesSheet::SetPaperIndex(int value)
{
    SetIndex(m_paperIndex, value, static_cast<int>(m_options.PaperSizes.size()));
}

void PrinterPropertiesSheet::SetSourceIndex(int value)
{
    // One more than the list holds, for the leading printer default entry: three sources allow 0
    // to 3.
    SetIndex(m_sourceIndex, value, static_cast<int>(m_options.Sources.size()) + 1);
}

void PrinterPropertiesSheet::SetQualityIndex(int value)
{
    SetIndex(m_qualityIndex, value, static_cast<int>(m_options.Resolutions.size()) + 1);
}

// Ignores a value outside 0..count-1, which keeps the lookups in Chosen within their lists.
// Setting the same value again emits nothing, so a two-way binding comes to rest.
void PrinterPropertiesSheet::SetIndex(int &index, int value, int count)
{
    if (value < 0 || value >= count || index == value) {
        return;
    }
    index = value;
    Q_EMIT ChoicesChanged();
}

PrinterSettings PrinterPropertiesSheet::Chosen() const
{
    PrinterSettings chosen = m_settings;
    // Before the first Open the paper list is empty while the index is 0; the settings' own paper
    // then stays.
    if (m_paperIndex >= 0 && m_paperIndex < static_cast<int>(m_options.PaperSizes.size())) {
        chosen.PaperSize = m_options.PaperSizes[m_paperIndex];
    }
    // Takes the leading entry off again: index 3 reads Sources[2], and 0 gives no source, which
    // leaves it to the printer.
    chosen.Source = m_sourceIndex > 0 ? std::optional(m_options.Sources[m_sourceIndex - 1].Key) : std::nullopt;
    chosen.Resolution = m_qualityIndex > 0 ? std::optional(m_options.Resolutions[m_qualityIndex - 1]) : std::nullopt;
    return chosen;
}

void PrinterPropertiesSheet::SetIsOpen(bool value)
{
    if (m_isOpen == value) {
        return;
    }
    m_isOpen = value;
    Q_EMIT IsOpenChanged();
}

} // namespace lumivelle::printing
