#pragma once

#include "app/Reader/MarkFrame.h"
#include "app/Reader/Marks/MarkTool.h"

#include <QPointF>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace lumivelle::reader {

class PdfPageViewModel;

// The items a feature other than the marks selects on a page (form fields, content objects, links). One item
// is selected at a time across the features: the marks feature drops these selections when it selects, and
// hands the selected-item gestures (move, resize, delete) and the drags of the feature's tools to the
// feature that holds the item. An action answers none when the feature has nothing selected (or, for a
// drag, when the tool is not its own), so the next feature, or the marks, take it.
struct SelectableItems {
    using Change = std::optional<QCoro::Task<bool>>;

    std::function<bool()> HasSelection;
    // Forgets the selection and takes its frame away, without touching the other features'.
    std::function<void()> DropSelection;
    // Puts the selection's frame where its page now shows it.
    std::function<void()> ShowFrame;
    std::function<Change(double dx, double dy)> MoveSelected;
    std::function<Change(MarkFrame frame)> PlaceSelected;
    std::function<Change()> DeleteSelected;
    std::function<Change(PdfPageViewModel *page, MarkTool tool, std::vector<QPointF> points)> Draw;
};

} // namespace lumivelle::reader
