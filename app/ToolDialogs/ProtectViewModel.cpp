/*
 * Holds the protect dialog's input and decides whether it can be accepted. Each setter passes
 * through Assign, which stores the value, signals the change and has the protect command ask
 * Problem again. The two confirmations stay outside the settings, since they only serve the
 * comparison in Problem.
 */
#include "app/ToolDialogs/ProtectViewModel.h"

#include "platform/localization/Localizer.h"
#include "ui/RelayCommand.h"

namespace lumivelle::tooldialogs {

ProtectViewModel::ProtectViewModel(QObject *parent)
    : QObject(parent)
    , m_protectCommand(new quorin::ui::RelayCommand(
          [this] {
              // Set before the signal, so a handler of closeRequested already sees the acceptance.
              m_accepted = true;
              Q_EMIT closeRequested();
          },
          [this] { return !HasProblem(); }, this))
    , m_cancelCommand(new quorin::ui::RelayCommand([this] { Q_EMIT closeRequested(); }, this))
{ }

template<typename T>
void ProtectViewModel::Assign(T &field, const T &value)
{
    // An unchanged value ends here without a signal, which keeps a two-way binding from echoing.
    if (field == value) {
        return;
    }
    field = value;
    Q_EMIT InputChanged();
    m_protectCommand->RaiseCanExecuteChanged();
}

void ProtectViewModel::SetOpenPassword(const QString &value)
{
    Assign(m_settings.OpenPassword, value);
}

void ProtectViewModel::SetOpenConfirm(const QString &value)
{
    Assign(m_openConfirm, value);
}

void ProtectViewModel::SetPermissionsPassword(const QString &value)
{
    Assign(m_settings.PermissionsPassword, value);
}

void ProtectViewModel::SetPermissionsConfirm(const QString &value)
{
    Assign(m_permissionsConfirm, value);
}

void ProtectViewModel::SetPrintIndex(int value)
{
    Assign(m_settings.PrintIndex, value);
}

void ProtectViewModel::SetAllowCopy(bool value)
{
    Assign(m_settings.AllowCopy, value);
}

void ProtectViewModel::SetAllowEdit(bool value)
{
    Assign(m_settings.AllowEdit, value);
}

void ProtectViewModel::SetAllowComments(bool value)
{
    Assign(m_settings.AllowComments, value);
}

void ProtectViewModel::SetAllowForms(bool value)
{
    Assign(m_settings.AllowForms, value);
}

void ProtectViewModel::SetAllowAssemble(bool value)
{
    Assign(m_settings.AllowAssemble, value);
}

// Checks in a fixed order and returns the first message that applies, so the user sees one problem
// at a time; an empty text enables the command.
QString ProtectViewModel::Problem() const
{
    const auto &texts = quorin::localization::Localizer::Current();
    if (m_settings.LacksPasswords()) {
        return texts.Get(QStringLiteral("pdf.protect.needPassword"));
    }
    // Empty fields are compared too: a confirmation typed beside an empty password is a mismatch.
    if (m_settings.OpenPassword != m_openConfirm || m_settings.PermissionsPassword != m_permissionsConfirm) {
        return texts.Get(QStringLiteral("pdf.protect.mismatch"));
    }
    // Without a permissions password anyone could lift the limits.
    if (Protection().RestrictsAnything() && m_settings.PermissionsPassword.isEmpty()) {
        return texts.Get(QStringLiteral("pdf.protect.needOwner"));
    }
    // With equal passwords, everyone able to open the copy would also hold the one that lifts its
    // limits.
    if (!m_settings.OpenPassword.isEmpty() && m_settings.OpenPassword == m_settings.PermissionsPassword) {
        return texts.Get(QStringLiteral("pdf.protect.same"));
    }
    return {};
}

} // namespace lumivelle::tooldialogs
