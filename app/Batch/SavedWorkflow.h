#pragma once

#include "app/Batch/PdfBatchPayload.h"

#include <QString>

#include <vector>

namespace lumivelle::batch {

// A named list of batch steps with the ending of its output names, as the batch page saves it in
// workflows.json. A null name, suffix or step list in the file reads as empty.
struct SavedWorkflow {
    QString Name;
    QString Suffix;
    std::vector<PdfBatchPayload> Steps; // in the order they run; they carry no inputs and no password key

    friend bool operator==(const SavedWorkflow &, const SavedWorkflow &) = default;
};

// The watched-folder set-up, as watch.json keeps it.
struct WatchSettings {
    static constexpr qint32 DefaultIntervalMinutes = 5;

    bool Enabled = false; // watching was on when it was last saved: it resumes at the next start
    QString Folder;
    QString OutputFolder; // where results of watched files go
    qint32 IntervalMinutes = DefaultIntervalMinutes; // the rescan period; the page keeps it within 1..1440
    SavedWorkflow Workflow; // what every new file goes through

    friend bool operator==(const WatchSettings &, const WatchSettings &) = default;
};

} // namespace lumivelle::batch
