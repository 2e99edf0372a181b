/*
 * Completes a typed link target and decides which addresses open without a question, judging by
 * the text alone and keeping no state.
 */
#include "app/Content/LinkAddress.h"

#include <QUrl>

namespace lumivelle::content::LinkAddress {

std::optional<QString> Complete(const QString &typed)
{
    const QString address = typed.trimmed();
    const QString prompt = QString::fromUtf16(Prompt);
    if (address.isEmpty() || address == prompt) {
        return std::nullopt;
    }
    // Tested before the at sign, so a web address that contains one is not turned into an e-mail
    // address.
    if (address.contains(QLatin1String("://"))) {
        return address;
    }
    if (address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) {
        return address;
    }
    return (address.contains(u'@') ? QStringLiteral("mailto:") : prompt) + address;
}

bool OpensWithoutAsking(const QUrl &address)
{
    if (!address.isValid()) {
        return false;
    }
    // QUrl gives the scheme in lower case, so "HTTPS:" counts as "https:".
    const QString scheme = address.scheme();
    if (scheme == QLatin1String("mailto")) {
        return true;
    }
    // A web scheme without a host is not enough: such an address still needs the user's consent.
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !address.host().isEmpty();
}

} // namespace lumivelle::content::LinkAddress
