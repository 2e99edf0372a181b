#pragma once

#include "app/Batch/SavedWorkflow.h"

#include <QByteArray>

#include <optional>
#include <vector>

// The JSON form of workflows.json and watch.json: UTF-8 without a byte-order mark, every member and array
// element on a line of its own, two spaces of indentation per level, CR LF line breaks and none after the
// last bracket; members under their own names in a fixed order, all of them written; steps in the batch
// payload's form (PdfBatchJson), indented like the rest.
//
// Reading is strict about what it accepts and lenient about what is missing: keys are matched exactly
// and unknown ones skipped; a missing member keeps its default; null for a name, a suffix, a step list or
// the watch's workflow reads as empty, and a null workflow or step in a list is skipped; numbers must be JSON integers
// that fit; comments, trailing commas and nesting deeper than 64 levels are errors. Any error makes the
// whole text unusable: the readers answer nothing.
namespace lumivelle::batch::WorkflowJson {

[[nodiscard]] QByteArray WriteWorkflows(const std::vector<SavedWorkflow> &workflows);
[[nodiscard]] QByteArray WriteWatch(const WatchSettings &settings);

// Nothing when the text is not a list of workflows in this form; an empty list for the JSON null.
[[nodiscard]] std::optional<std::vector<SavedWorkflow>> ReadWorkflows(const QByteArray &utf8);
// Nothing when the text is not a watch set-up in this form; the defaults for the JSON null.
[[nodiscard]] std::optional<WatchSettings> ReadWatch(const QByteArray &utf8);

} // namespace lumivelle::batch::WorkflowJson
