/*
 * Derives a product's version text, web addresses and printable form from its record, and hashes
 * the record. The addresses build on one another: UpdateFeed resolves against DownloadArea, which
 * needs AppName, while DownloadPage depends on Website alone. Nothing is cached, so a call works
 * from the fields as they stand. ToString calls all three, so it too throws FormatException when
 * AppName cannot form an address.
 */
#include "platform/core/ProductInfo.h"

#include "platform/core/Errors.h"

#include <QHashFunctions>

namespace quorin::core {

namespace {

// The maker's download host; a build setting, not something a user configures.
constexpr const char *DownloadHost = "downloads.brennix.app";

QString OptionalText(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

QString OptionalUrl(const std::optional<QUrl> &value)
{
    return value ? value->toString() : QString();
}

QString VersionString(const Version &version)
{
    QString text = QStringLiteral("%1.%2").arg(version.Major).arg(version.Minor);
    // The revision is looked at only once the build is defined: 1.2 with build -1 and revision 5
    // gives "1.2", not "1.2.5".
    if (version.Build >= 0) {
        text += QStringLiteral(".%1").arg(version.Build);
        if (version.Revision >= 0) {
            text += QStringLiteral(".%1").arg(version.Revision);
        }
    }
    return text;
}

} // namespace

QString ProductInfo::VersionText() const
{
    return QStringLiteral("%1.%2.%3").arg(Version.Major).arg(Version.Minor).arg(std::max(Version.Build, 0));
}

std::optional<QUrl> ProductInfo::DownloadPage() const
{
    if (!Website) {
        return std::nullopt;
    }
    // DownloadPath starts with a slash, so resolving replaces the website's whole path: /en/home
    // becomes /app/download.
    return Website->resolved(QUrl(QString::fromLatin1(DownloadPath)));
}

std::optional<QUrl> ProductInfo::DownloadArea() const
{
    if (!AppName) {
        return std::nullopt;
    }
    // AppName goes in unescaped. StrictMode makes the URL invalid when the name holds a character
    // a URL may not contain, such as a space, instead of quietly correcting it.
    const QUrl area(
        QStringLiteral("https://%1/%2/download/").arg(QString::fromLatin1(DownloadHost), *AppName), QUrl::StrictMode);
    if (!area.isValid() || area.host() != QLatin1String(DownloadHost)) {
        throw FormatException(QStringLiteral("Invalid URI: The application name cannot form a download address."));
    }
    return area;
}

std::optional<QUrl> ProductInfo::UpdateFeed() const
{
    const std::optional<QUrl> area = DownloadArea();
    if (!area) {
        return std::nullopt;
    }
    // The area's trailing slash keeps its last folder: the result ends in /download/updates.json.
    // Without the slash, "updates.json" would take the place of "download".
    return area->resolved(QUrl(QStringLiteral("updates.json")));
}

QString ProductInfo::ToString() const
{
    return QStringLiteral("ProductInfo { Id = %1, DisplayName = %2, Version = %3, AccentColor = %4, Website = %5, "
                          "IconResourceKey = %6, TaglineKey = %7, VersionText = %8, DefaultFileType = %9, ")
               .arg(Id, DisplayName, VersionString(Version), AccentColor, OptionalUrl(Website), IconResourceKey,
                   TaglineKey, VersionText(), OptionalText(DefaultFileType))
        + QStringLiteral("DownloadPage = %1, AppName = %2, DownloadArea = %3, UpdateFeed = %4 }")
              .arg(OptionalUrl(DownloadPage()), OptionalText(AppName), OptionalUrl(DownloadArea()),
                  OptionalUrl(UpdateFeed()));
}

size_t qHash(const ProductInfo &info, size_t seed)
{
    // Equal records must hash equally, so a field may be mixed in only if operator== compares it
    // too. The has_value flags separate an absent text from an empty one, which OptionalText turns
    // into the same string.
    QtPrivate::QHashCombine combine;
    seed = combine(seed, info.Id);
    seed = combine(seed, info.DisplayName);
    seed = combine(seed, info.Version.Major);
    seed = combine(seed, info.Version.Minor);
    seed = combine(seed, info.Version.Build);
    seed = combine(seed, info.Version.Revision);
    seed = combine(seed, info.AccentColor);
    seed = combine(seed, OptionalUrl(info.Website));
    seed = combine(seed, info.IconResourceKey);
    seed = combine(seed, info.TaglineKey);
    seed = combine(seed, OptionalText(info.DefaultFileType));
    seed = combine(seed, info.DefaultFileType.has_value());
    seed = combine(seed, OptionalText(info.AppName));
    return combine(seed, info.AppName.has_value());
}

} // namespace quorin::core
