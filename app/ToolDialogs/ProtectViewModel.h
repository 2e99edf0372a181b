#pragma once

#include "app/ToolDialogs/ProtectSettings.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorin::ui {
class RelayCommand;
}

namespace lumivelle::tooldialogs {

// The protect dialog: the passwords of a protected copy and what it allows. It does no PDF work; the
// reader reads Accepted and then Protection once the window has closed. The passwords live only as long
// as this model (one showing of the dialog) and are never logged. The choices themselves are a
// ProtectSettings, shown under the names below; the two confirmations and the problem text are the
// dialog's own. UI thread only.
class ProtectViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the reader")
    Q_PROPERTY(QString openPassword READ OpenPassword WRITE SetOpenPassword NOTIFY InputChanged)
    Q_PROPERTY(QString openConfirm READ OpenConfirm WRITE SetOpenConfirm NOTIFY InputChanged)
    Q_PROPERTY(QString permissionsPassword READ PermissionsPassword WRITE SetPermissionsPassword NOTIFY InputChanged)
    Q_PROPERTY(QString permissionsConfirm READ PermissionsConfirm WRITE SetPermissionsConfirm NOTIFY InputChanged)
    Q_PROPERTY(int printIndex READ PrintIndex WRITE SetPrintIndex NOTIFY InputChanged)
    Q_PROPERTY(bool allowCopy READ AllowCopy WRITE SetAllowCopy NOTIFY InputChanged)
    Q_PROPERTY(bool allowEdit READ AllowEdit WRITE SetAllowEdit NOTIFY InputChanged)
    Q_PROPERTY(bool allowComments READ AllowComments WRITE SetAllowComments NOTIFY InputChanged)
    Q_PROPERTY(bool allowForms READ AllowForms WRITE SetAllowForms NOTIFY InputChanged)
    Q_PROPERTY(bool allowAssemble READ AllowAssemble WRITE SetAllowAssemble NOTIFY InputChanged)
    Q_PROPERTY(QString problem READ Problem NOTIFY InputChanged)
    Q_PROPERTY(bool hasProblem READ HasProblem NOTIFY InputChanged)
    Q_PROPERTY(quorin::ui::RelayCommand *protectCommand READ ProtectCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *cancelCommand READ CancelCommand CONSTANT)
    Q_MOC_INCLUDE("ui/RelayCommand.h")

public:
    explicit ProtectViewModel(QObject *parent = nullptr);

    [[nodiscard]] const QString &OpenPassword() const { return m_settings.OpenPassword; }
    void SetOpenPassword(const QString &value);
    [[nodiscard]] const QString &OpenConfirm() const { return m_openConfirm; }
    void SetOpenConfirm(const QString &value);
    [[nodiscard]] const QString &PermissionsPassword() const { return m_settings.PermissionsPassword; }
    void SetPermissionsPassword(const QString &value);
    [[nodiscard]] const QString &PermissionsConfirm() const { return m_permissionsConfirm; }
    void SetPermissionsConfirm(const QString &value);
    // As ProtectSettings::PrintIndex.
    [[nodiscard]] int PrintIndex() const { return m_settings.PrintIndex; }
    void SetPrintIndex(int value);
    [[nodiscard]] bool AllowCopy() const { return m_settings.AllowCopy; }
    void SetAllowCopy(bool value);
    [[nodiscard]] bool AllowEdit() const { return m_settings.AllowEdit; }
    void SetAllowEdit(bool value);
    [[nodiscard]] bool AllowComments() const { return m_settings.AllowComments; }
    void SetAllowComments(bool value);
    [[nodiscard]] bool AllowForms() const { return m_settings.AllowForms; }
    void SetAllowForms(bool value);
    [[nodiscard]] bool AllowAssemble() const { return m_settings.AllowAssemble; }
    void SetAllowAssemble(bool value);

    // Built from the current input on every call.
    [[nodiscard]] quorin::pdfengine::PdfProtection Protection() const { return m_settings.Protection(); }
    // The first rule the input breaks, localised; empty when it is valid.
    [[nodiscard]] QString Problem() const;
    [[nodiscard]] bool HasProblem() const { return !Problem().isEmpty(); }

    // Set by Protect just before the window is asked to close; Cancel leaves it false.
    [[nodiscard]] bool Accepted() const { return m_accepted; }
    void SetAccepted(bool value) { m_accepted = value; }

    [[nodiscard]] quorin::ui::RelayCommand *ProtectCommand() const { return m_protectCommand; }
    [[nodiscard]] quorin::ui::RelayCommand *CancelCommand() const { return m_cancelCommand; }

Q_SIGNALS:
    // An input changed, and with it Problem, HasProblem and whether Protect can run.
    void InputChanged();
    void closeRequested();

private:
    template<typename T>
    void Assign(T &field, const T &value);

    ProtectSettings m_settings;
    QString m_openConfirm;
    QString m_permissionsConfirm;
    bool m_accepted = false;
    quorin::ui::RelayCommand *m_protectCommand; // child of this model
    quorin::ui::RelayCommand *m_cancelCommand; // child of this model
};

} // namespace lumivelle::tooldialogs
