#pragma once

#include "platform/updates/UpdateFeed.h"
#include "platform/updates/UpdateVersion.h"

namespace quorin::core::updates {

// The release a check found for this installation: its version, whether installing it is required, its
// date and notes as the feed gave them, and the file for the checker's channel.
struct UpdateOffer {
    UpdateVersion Version;
    bool Mandatory = false;
    std::optional<QString> Date;
    QMap<QString, QString> Notes;
    UpdateFile File;

    friend bool operator==(const UpdateOffer &, const UpdateOffer &) = default;

    [[nodiscard]] QString VersionText() const { return Version.Text(); }
    // The notes for a culture name ("de-AT"): under that name, else its language ("de"), else "en", else
    // the empty string. Keys compare exactly.
    [[nodiscard]] QString NotesFor(const QString &language) const;
};

} // namespace quorin::core::updates
