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

} // namespace vellix::testing
