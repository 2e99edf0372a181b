/*
 * Keeps the edited state of one form field and decides when the dialog can be accepted. The
 * constructor seeds the name, LoadFrom may then fill in an existing field's settings, and ToSpec
 * reads the state out at the end. Setters compare first and signal only a real change. The name
 * and the option text are what CanAccept depends on, so their setters also make the OK command ask
 * it again. Ok and Cancel both end in closeRequested, and m_accepted is what tells them apart.
 */
#include "app/FieldProperties/FieldPropertiesViewModel.h"

#include "platform/localization/Localizer.h"
#include "ui/RelayCommand.h"

namespace lumivelle::forms {

namespace {

using quorin::localization::Localizer;
using quorin::pdfengine::writing::PdfFieldSpec;
using quorin::pdfengine::writing::PdfFieldType;

QString TypeKey(PdfFieldType type)
{
    // The result is a text key that TypeName looks up, and a type not listed here reads as unknown
    // instead of failing.
    switch (type) {
    case PdfFieldType::PushButton:
        return QStringLiteral("pdf.field.type.pushbutton");
    case PdfFieldType::CheckBox:
        return QStringLiteral("pdf.field.type.checkbox");
    case PdfFieldType::RadioButton:
        return QStringLiteral("pdf.field.type.radiobutton");
    case PdfFieldType::ComboBox:
        return QStringLiteral("pdf.field.type.combobox");
    case PdfFieldType::ListBox:
        return QStringLiteral("pdf.field.type.listbox");
    case PdfFieldType::Text:
        return QStringLiteral("pdf.field.type.text");
    case PdfFieldType::Signature:
        return QStringLiteral("pdf.field.type.signature");
    default:
        return QStringLiteral("pdf.field.type.unknown");
    }
}

// Serves the properties CanAccept does not read, so it has no command to refresh. An equal value
// stays silent, which keeps a two-way binding from echoing its own write.
template<typename T, typename Signal>
void Assign(FieldPropertiesViewModel *model, T &member, const T &value, Signal changed)
{
    if (member == value) {
        return;
    }
    member = value;
    Q_EMIT(model->*changed)();
}

} // namespace

// An m_ownName left empty for a new field means a taken name is reported even when it was the
// proposed one. SetName runs in the body because it uses m_okCommand, which must exist by then.
FieldPropertiesViewModel::FieldPropertiesViewModel(
    PdfFieldType type, const QString &name, QSet<QString> existingNames, bool isNew, QObject *parent)
    : QObject(parent)
    , m_type(type)
    , m_isNew(isNew)
    , m_existingNames(std::move(existingNames))
    , m_ownName(isNew ? QString() : name)
    , m_okCommand(new quorin::ui::RelayCommand([this] { Ok(); }, [this] { return CanAccept(); }, this))
    , m_cancelCommand(new quorin::ui::RelayCommand([this] { Cancel(); }, this))
{
    SetName(name);
}

QString FieldPropertiesViewModel::TypeName() const
{
    return Localizer::Current().Get(TypeKey(m_type));
}

bool FieldPropertiesViewModel::IsText() const
{
    return m_type == PdfFieldType::Text;
}

bool FieldPropertiesViewModel::IsChoice() const
{
    return m_type == PdfFieldType::ComboBox || m_type == PdfFieldType::ListBox;
}

bool FieldPropertiesViewModel::IsToggle() const
{
    return m_type == PdfFieldType::CheckBox || m_type == PdfFieldType::RadioButton;
}

bool FieldPropertiesViewModel::IsRadio() const
{
    return m_type == PdfFieldType::RadioButton;
}

void FieldPropertiesViewModel::SetName(const QString &value)
{
    if (m_name == value) {
        return;
    }
    m_name = value;
    Q_EMIT NameChanged();
    // The problem is worked out from the name and not stored, so whoever shows it must read it
    // again after each change.
    Q_EMIT NameProblemChanged();
    m_okCommand->RaiseCanExecuteChanged();
}

QString FieldPropertiesViewModel::NameProblem() const
{
    // Only the trimmed copy is checked, the same form ToSpec writes, while m_name keeps what was
    // typed. The first rule broken wins: "   " counts as empty, and "a.b" reports the dot even if
    // that name is also taken.
    const QString name = m_name.trimmed();
    QString key;
    if (name.isEmpty()) {
        key = QStringLiteral("pdf.field.name.empty");
    } else if (name.contains(QLatin1Char('.'))) {
        key = QStringLiteral("pdf.field.name.dot");
    } else if (!IsRadio() && name != m_ownName && m_existingNames.contains(name)) {
        // Radio buttons that share a name form one group, so a taken name is how a button joins one.
        key = QStringLiteral("pdf.field.name.taken");
    }
    return key.isEmpty() ? QString() : Localizer::Current().Get(key);
}

void FieldPropertiesViewModel::SetTooltip(const QString &value)
{
    Assign(this, m_tooltip, value, &FieldPropertiesViewModel::TooltipChanged);
}

void FieldPropertiesViewModel::SetRequired(bool value)
{
    Assign(this, m_required, value, &FieldPropertiesViewModel::RequiredChanged);
}

void FieldPropertiesViewModel::SetReadOnly(bool value)
{
    Assign(this, m_readOnly, value, &FieldPropertiesViewModel::ReadOnlyChanged);
}

void FieldPropertiesViewModel::SetMultiline(bool value)
{
    Assign(this, m_multiline, value, &FieldPropertiesViewModel::MultilineChanged);
}

void FieldPropertiesViewModel::SetFontSize(std::optional<double> value)
{
    Assign(this, m_fontSize, value, &FieldPropertiesViewModel::FontSizeChanged);
}

QVariant FieldPropertiesViewModel::FontSizeValue() const
{
    return m_fontSize ? QVariant(*m_fontSize) : QVariant();
}

void FieldPropertiesViewModel::SetFontSizeValue(const QVariant &value)
{
    bool ok = false;
    const double size = value.toDouble(&ok);
    // Null, or text that is no number, becomes no size at all: "12" gives 12, while "" and "abc"
    // give nullopt.
    SetFontSize(value.isValid() && !value.isNull() && ok ? std::optional(size) : std::nullopt);
}

void FieldPropertiesViewModel::SetOptionsText(const QString &value)
{
    if (m_optionsText == value) {
        return;
    }
    m_optionsText = value;
    Q_EMIT OptionsTextChanged();
    m_okCommand->RaiseCanExecuteChanged();
}

QStringList FieldPropertiesViewModel::Options() const
{
    QStringList options;
    // remove works in place, hence the copy. Dropping the carriage returns makes "A\r\n\r\n B "
    // come out as "A" and "B".
    for (const QString &line : QString(m_optionsText).remove(QLatin1Char('\r')).split(QLatin1Char('\n'))) {
        const QString option = line.trimmed();
        if (!option.isEmpty()) {
            options.append(option);
        }
    }
    return options;
}

void FieldPropertiesViewModel::SetExportValue(const QString &value)
{
    Assign(this, m_exportValue, value, &FieldPropertiesViewModel::ExportValueChanged);
}

void FieldPropertiesViewModel::LoadFrom(const quorin::pdfengine::PdfFormField &field)
{
    SetTooltip(field.Tooltip);
    SetRequired(field.Required);
    SetReadOnly(field.ReadOnly);
    SetMultiline(field.Multiline);
    // One option per line is the form Options splits again.
    SetOptionsText(field.Options.join(QLatin1Char('\n')));
    // An empty export value falls back to "Yes", the value this model also starts with.
    SetExportValue(field.ExportValue.isEmpty() ? QStringLiteral("Yes") : field.ExportValue);
}

PdfFieldSpec FieldPropertiesViewModel::ToSpec(
    int page, const quorin::pdfengine::PdfRect &rect, const QString &value) const
{
    PdfFieldSpec spec;
    // Trimmed like the text NameProblem checked, so the name written is the name that passed.
    spec.Name = m_name.trimmed();
    spec.Type = m_type;
    spec.Page = page;
    spec.Rect = rect;
    spec.Tooltip = m_tooltip.trimmed();
    spec.Required = m_required;
    spec.ReadOnly = m_readOnly;
    spec.Multiline = m_multiline;
    if (IsChoice()) {
        spec.Options = Options();
    }
    spec.Value = value;
    // No size and 0 come out the same here.
    spec.FontSize = m_fontSize.value_or(0);
    // An export value typed for a field that is no toggle is ignored.
    spec.ExportValue = IsToggle() ? m_exportValue.trimmed() : QStringLiteral("Yes");
    return spec;
}

bool FieldPropertiesViewModel::CanAccept() const
{
    // A choice field needs at least one line that is not blank; for other types the name alone
    // decides.
    return !HasNameProblem() && (!IsChoice() || !Options().isEmpty());
}

void FieldPropertiesViewModel::Ok()
{
    // Set before the signal, so a handler that reads Accepted while closing already sees true.
    m_accepted = true;
    Q_EMIT closeRequested();
}

void FieldPropertiesViewModel::Cancel()
{
    Q_EMIT closeRequested();
}

} // namespace lumivelle::forms
