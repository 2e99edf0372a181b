#pragma once

#include <QString>

#include <memory>

namespace quorin::pdfengine::worker {
class IRemotePdfDocument;
}

namespace lumivelle::organizer {

// One document the organizer has open in its worker: a file the user brought in, or an intermediate
// file the organizer wrote itself when page edits were applied. Cards and undo steps share a source by
// pointer, and a source is found by identity, never by its fields.
struct OrganizerSource {
    std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument> Document;
    // Shown in card labels and in the signature warning.
    QString Name;
    bool IsIntermediate = false;
};

using SourcePointer = std::shared_ptr<const OrganizerSource>;

} // namespace lumivelle::organizer
