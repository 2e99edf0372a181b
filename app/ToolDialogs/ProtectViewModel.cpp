#include "app/ToolDialogs/ProtectViewModel.h"

#include "platform/localization/Localizer.h"
#include "ui/RelayCommand.h"

#include <algorithm>

namespace lumivelle::tooldialogs {

using quorin::pdfengine::PdfPrintPermission;
using quorin::pdfengine::PdfProtection;

ProtectViewModel::ProtectViewModel(QObject *parent)
    : QObject(parent)
    , m_protectCommand(new quorin::ui::RelayCommand(
          [this] {
              m_accepted = true;
              Q_EMIT closeRequested();
          },
          [this] { return !HasProblem(); }, this))
    , m_cancelCommand(new quorin::ui::RelayCommand([this] { Q_EMIT closeRequested(); }, this))
{ }

template<typename T>
void ProtectViewModel::Assign(T &field, const T &value)
{
    if (field == value) {
        return;
    }
    field = value;
    Q_EMIT InputChanged();
    m_protectCommand->RaiseCanExecuteChanged();
}

void ProtectViewModel::SetOpenPassword(const QString &value)
{
    Assign(m_openPassword, value);
}

void ProtectViewModel::SetOpenConfirm(const QString &value)
{
    Assign(m_openConfirm, value);
}

void ProtectViewModel::SetPermissionsPassword(const QString &value)
{
    Assign(m_permissionsPassword, value);
}

void ProtectViewModel::SetPermissionsConfirm(const QString &value)
{
    Assign(m_permissionsConfirm, value);
}

void ProtectViewModel::SetPrintIndex(int value)
{
    Assign(m_printIndex, value);
}

void ProtectViewModel::SetAllowCopy(bool value)
{
    Assign(m_allowCopy, value);
}

void ProtectViewModel::SetAllowEdit(bool value)
{
    Assign(m_allowEdit, value);
}

void ProtectViewModel::SetAllowComments(bool value)
{
    Assign(m_allowComments, value);
}

void ProtectViewModel::SetAllowForms(bool value)
{
    Assign(m_allowForms, value);
}

void ProtectViewModel::SetAllowAssemble(bool value)
{
    Assign(m_allowAssemble, value);
}

PdfProtection ProtectViewModel::Protection() const
{
    PdfProtection protection;
    protection.UserPassword = m_openPassword;
    protection.OwnerPassword = m_permissionsPassword;
    protection.Print = static_cast<PdfPrintPermission>(2 - std::clamp(m_printIndex, 0, 2));
    protection.AllowCopy = m_allowCopy;
    protection.AllowEdit = m_allowEdit;
    protection.AllowComments = m_allowComments;
    protection.AllowForms = m_allowForms;
    protection.AllowAssemble = m_allowAssemble;
    return protection;
}

QString ProtectViewModel::Problem() const
{
    const auto &texts = quorin::localization::Localizer::Current();
    if (m_openPassword.isEmpty() && m_permissionsPassword.isEmpty()) {
        return texts.Get(QStringLiteral("pdf.protect.needPassword"));
    }
    if (m_openPassword != m_openConfirm || m_permissionsPassword != m_permissionsConfirm) {
        return texts.Get(QStringLiteral("pdf.protect.mismatch"));
    }
    // Without a permissions password anyone could lift the limits.
    if (Protection().RestrictsAnything() && m_permissionsPassword.isEmpty()) {
        return texts.Get(QStringLiteral("pdf.protect.needOwner"));
    }
    if (!m_openPassword.isEmpty() && m_openPassword == m_permissionsPassword) {
        return texts.Get(QStringLiteral("pdf.protect.same"));
    }
    return {};
}

} // namespace lumivelle::tooldialogs
