#pragma once

#include <QMap>
#include <QString>

#include <optional>
#include <vector>

namespace quorin::core::updates {

// One installable file of a release. Its maps and texts compare exactly (case-sensitive).
struct UpdateFile {
    QString Url;
    QString Sha256; // 64 hexadecimal digits, either case
    qint64 Size = 0;
    friend bool operator==(const UpdateFile &, const UpdateFile &) = default;
};

struct UpdateRelease {
    QString Version;
    std::optional<QString> Date; // free text, never parsed
    bool Mandatory = false;
    QMap<QString, QString> Notes; // by language ("en") or culture ("de-DE")
    QMap<QString, UpdateFile> Files; // by install-channel key
    friend bool operator==(const UpdateRelease &, const UpdateRelease &) = default;
};

// The signed list of releases the maker publishes.
struct UpdateFeed {
    qint32 Schema = 0;
    QString Product;
    QMap<QString, QString> Stores; // kept, not interpreted
    std::vector<UpdateRelease> Releases;
};

} // namespace quorin::core::updates
