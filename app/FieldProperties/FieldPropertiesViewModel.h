#pragma once

#include "engine/forms/PdfFormField.h"
#include "engine/writing/PdfFieldSpec.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace quorin::ui {
class RelayCommand;
}

namespace lumivelle::forms {

// The form-field properties dialog's model: the name, tooltip, flags, choices, export value and text size
// of a field being created or changed. It does no PDF work: the caller reads Accepted once the window has
// closed and turns the model into a field description with ToSpec. UI thread only.
class FieldPropertiesViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the reader")
    Q_PROPERTY(int type READ TypeValue CONSTANT)
    Q_PROPERTY(bool isNew READ IsNew CONSTANT)
    Q_PROPERTY(QString typeName READ TypeName CONSTANT)
    Q_PROPERTY(bool isText READ IsText CONSTANT)
    Q_PROPERTY(bool isChoice READ IsChoice CONSTANT)
    Q_PROPERTY(bool isToggle READ IsToggle CONSTANT)
    Q_PROPERTY(bool isRadio READ IsRadio CONSTANT)
    Q_PROPERTY(QString name READ Name WRITE SetName NOTIFY NameChanged)
    Q_PROPERTY(QString nameProblem READ NameProblem NOTIFY NameProblemChanged)
    Q_PROPERTY(bool hasNameProblem READ HasNameProblem NOTIFY NameProblemChanged)
    Q_PROPERTY(QString tooltip READ Tooltip WRITE SetTooltip NOTIFY TooltipChanged)
    Q_PROPERTY(bool required READ Required WRITE SetRequired NOTIFY RequiredChanged)
    Q_PROPERTY(bool readOnly READ ReadOnly WRITE SetReadOnly NOTIFY ReadOnlyChanged)
    Q_PROPERTY(bool multiline READ Multiline WRITE SetMultiline NOTIFY MultilineChanged)
    Q_PROPERTY(QVariant fontSize READ FontSizeValue WRITE SetFontSizeValue NOTIFY FontSizeChanged)
    Q_PROPERTY(QString optionsText READ OptionsText WRITE SetOptionsText NOTIFY OptionsTextChanged)
    Q_PROPERTY(QStringList options READ Options NOTIFY OptionsTextChanged)
    Q_PROPERTY(QString exportValue READ ExportValue WRITE SetExportValue NOTIFY ExportValueChanged)
    Q_PROPERTY(quorin::ui::RelayCommand *okCommand READ OkCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *cancelCommand READ CancelCommand CONSTANT)
    Q_MOC_INCLUDE("ui/RelayCommand.h")

public:
    // existingNames are the names of every field of the document, compared exactly. For a field being
    // changed (isNew false) its own name is allowed to stay.
    FieldPropertiesViewModel(quorin::pdfengine::writing::PdfFieldType type, const QString &name,
        QSet<QString> existingNames, bool isNew, QObject *parent = nullptr);

    [[nodiscard]] quorin::pdfengine::writing::PdfFieldType Type() const { return m_type; }
    [[nodiscard]] int TypeValue() const { return int(m_type); }
    [[nodiscard]] bool IsNew() const { return m_isNew; }
    [[nodiscard]] QString TypeName() const;
    [[nodiscard]] bool IsText() const;
    [[nodiscard]] bool IsChoice() const;
    [[nodiscard]] bool IsToggle() const;
    [[nodiscard]] bool IsRadio() const;

    [[nodiscard]] const QString &Name() const { return m_name; }
    void SetName(const QString &value);
    // The first name rule the name breaks, in the current language; empty when it is fine.
    [[nodiscard]] QString NameProblem() const;
    [[nodiscard]] bool HasNameProblem() const { return !NameProblem().isEmpty(); }
    [[nodiscard]] const QString &Tooltip() const { return m_tooltip; }
    void SetTooltip(const QString &value);
    [[nodiscard]] bool Required() const { return m_required; }
    void SetRequired(bool value);
    [[nodiscard]] bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value);
    [[nodiscard]] bool Multiline() const { return m_multiline; }
    void SetMultiline(bool value);
    // Points; 0 or none fits the text to the field.
    [[nodiscard]] std::optional<double> FontSize() const { return m_fontSize; }
    void SetFontSize(std::optional<double> value);
    // The size box's value: a number, or null when the box is empty.
    [[nodiscard]] QVariant FontSizeValue() const;
    void SetFontSizeValue(const QVariant &value);
    [[nodiscard]] const QString &OptionsText() const { return m_optionsText; }
    void SetOptionsText(const QString &value);
    // The choices of OptionsText: one per line, trimmed, blank lines dropped, duplicates kept.
    [[nodiscard]] QStringList Options() const;
    [[nodiscard]] const QString &ExportValue() const { return m_exportValue; }
    void SetExportValue(const QString &value);
    [[nodiscard]] bool Accepted() const { return m_accepted; }

    // Copies an existing field's settings in (the name and type came with the constructor).
    void LoadFrom(const quorin::pdfengine::PdfFormField &field);
    [[nodiscard]] quorin::pdfengine::writing::PdfFieldSpec ToSpec(
        int page, const quorin::pdfengine::PdfRect &rect, const QString &value) const;

    [[nodiscard]] quorin::ui::RelayCommand *OkCommand() const { return m_okCommand; }
    [[nodiscard]] quorin::ui::RelayCommand *CancelCommand() const { return m_cancelCommand; }
    [[nodiscard]] bool CanAccept() const;
    void Ok();
    void Cancel();

Q_SIGNALS:
    void NameChanged();
    void NameProblemChanged();
    void TooltipChanged();
    void RequiredChanged();
    void ReadOnlyChanged();
    void MultilineChanged();
    void FontSizeChanged();
    void OptionsTextChanged();
    void ExportValueChanged();
    // The window closes (a QML handler needs the lower-case name).
    void closeRequested();

private:
    quorin::pdfengine::writing::PdfFieldType m_type;
    bool m_isNew;
    QSet<QString> m_existingNames;
    QString m_ownName; // empty for a new field
    QString m_name;
    QString m_tooltip;
    bool m_required = false;
    bool m_readOnly = false;
    bool m_multiline = false;
    std::optional<double> m_fontSize = 0;
    QString m_optionsText;
    QString m_exportValue = QStringLiteral("Yes");
    bool m_accepted = false;
    quorin::ui::RelayCommand *m_okCommand;
    quorin::ui::RelayCommand *m_cancelCommand;
};

} // namespace lumivelle::forms
