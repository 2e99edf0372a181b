#pragma once

#include "tests/app/kit/FakeDocumentScript.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace lumivelle::reader {
class PdfTabViewModel;
}

namespace vellix::testing {

class FakePdfWorkerClient;

// The application's English string tables in the process-wide localizer, once.
void LoadApplicationStrings();

// A tab over a document that the fake worker opens from script at path; failures the tab reports are
// appended to errors ("title | detail") when given.
[[nodiscard]] std::unique_ptr<lumivelle::reader::PdfTabViewModel> OpenFakeTab(
    FakePdfWorkerClient &client, const QString &path, FakeDocument script, QStringList *errors = nullptr);

// Waits until every live page of tab shows an image the render pump holds good for its displayed size at
// the tab's scaling (the window's pixel density), so that a screenshot shows the pages as sharp as they
// get; false when that does not happen in time.
[[nodiscard]] bool PagesSharp(const lumivelle::reader::PdfTabViewModel &tab);

} // namespace vellix::testing
