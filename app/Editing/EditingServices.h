#pragma once

#include "engine/edits/PdfPageEdit.h"
#include "ui/services/FileFilter.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <exception>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorin::pdfengine::worker {
class IRemotePdfDocument;
}

namespace lumivelle::reader {
class PdfTabViewModel;
}

namespace lumivelle::editing {

// What the editing feature takes from the reader that builds it: the reader's tab strip, its opening of
// files, its recent list and the version history of the user's files.
struct EditingServices {
    using DocumentList = std::vector<std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument>>;

    // Opens the files as extra sources of a change, asking for passwords; none when one was cancelled or
    // failed (reported), every document opened so far then closed again.
    std::function<QCoro::Task<std::optional<DocumentList>>(QStringList files)> OpenSources;
    // Whether path is the opened file or a working copy of any open tab, of this window or another.
    std::function<bool(const QString &path)> IsTakenByOpenTab;
    // A change made content a new version of the user's file userFile; saved says it was saved there.
    std::function<void(const QString &userFile, const QString &content, bool saved)> Snapshot;
    // The user saved a document as path: it joins the recent files.
    std::function<void(const QString &path)> RecordSaved;
    // tab is about to take old's place in the strip: what the reader's features keep for old goes on with it.
    std::function<void(const reader::PdfTabViewModel &old, const reader::PdfTabViewModel &tab)> Replacing;
    // The strip changed: the reader saves its session.
    std::function<void()> SaveSession;
    // Shows the ribbon's Edit tab, expanded.
    std::function<void()> ShowEditRibbon;
    // Saves edits of the selected tab's marks as one change (the reader's marks area; see IEditPipeline).
    std::function<QCoro::Task<bool>(
        std::vector<quorin::pdfengine::PdfPageEdit> edits, int pageIndex, std::optional<QString> selectId)>
        SaveMarks;
    // The sentence that says why a document could not be opened or made.
    std::function<QString(const std::exception &error)> Describe;
    // The picture filter of the file pickers.
    std::vector<quorin::ui::services::FileFilter> PictureFilters;
};

} // namespace lumivelle::editing
