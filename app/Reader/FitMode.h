#pragma once

#include <QObject>

namespace lumivelle::reader {
Q_NAMESPACE

// How a tab chooses its zoom: freely, to fit the widest page's width, or to fit the current page.
enum class FitMode {
    None = 0,
    Width = 1,
    Page = 2,
};
Q_ENUM_NS(FitMode)

} // namespace lumivelle::reader
