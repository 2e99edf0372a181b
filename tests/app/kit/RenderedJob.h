#pragma once

#include "app/Printing/QtPrinting.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <stop_token>
#include <vector>

namespace vellix::testing {

// What a scripted print job does with its pages, as the printing path does: asks render for every page
// of the job at 10 x 13 pixels and calls sent with the number handed over so far as each page comes. A
// page of another size fails the test.
[[nodiscard]] QCoro::Task<> RenderJobPages(lumivelle::printing::PagesRenderer render, std::vector<int> pages,
    std::function<void(int)> sent, std::stop_token stop);

} // namespace vellix::testing
