#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace quorin::core {

// A four-part version number; an undefined build or revision is held as -1.
struct Version {
    int Major = 0;
    int Minor = 0;
    int Build = -1;
    int Revision = -1;
    friend bool operator==(const Version &, const Version &) = default;
};

// Who the running product is: the record a product module declares, and the addresses derived from it.
struct ProductInfo {
    static constexpr const char *DownloadPath = "/app/download";

    QString Id;
    QString DisplayName;
    quorin::core::Version Version;
    QString AccentColor;
    std::optional<QUrl> Website;
    QString IconResourceKey;
    QString TaglineKey;
    std::optional<QString> DefaultFileType;
    std::optional<QString> AppName;

    // "major.minor.build", an undefined build written as 0; the revision is never shown.
    [[nodiscard]] QString VersionText() const;
    // The website's scheme, host and port with the path "/app/download".
    [[nodiscard]] std::optional<QUrl> DownloadPage() const;
    // https://<download host>/<AppName>/download/; throws FormatException when AppName cannot form an address.
    [[nodiscard]] std::optional<QUrl> DownloadArea() const;
    [[nodiscard]] std::optional<QUrl> UpdateFeed() const;
    [[nodiscard]] QString ToString() const;

    friend bool operator==(const ProductInfo &, const ProductInfo &) = default;
};

[[nodiscard]] size_t qHash(const ProductInfo &info, size_t seed = 0);

} // namespace quorin::core
