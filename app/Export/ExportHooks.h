#pragma once

#include "app/Reader/DialogPresenter.h"
#include "engine/creation/PdfCreateRequest.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class QObject;

namespace lumivelle::reader {
class PdfTabViewModel;
}

namespace lumivelle::exporting {

// What the export feature asks of the reader that holds it.
struct ExportHooks {
    reader::DialogPresenter PresentDialog;
    // Makes a new document from request and opens it, named name, in a new tab.
    std::function<QCoro::Task<>(quorin::pdfengine::creation::PdfCreateRequest request, QString name)> Create;
    // Saves a repaired copy of what the tab shows, asking where.
    std::function<QCoro::Task<>(reader::PdfTabViewModel *tab)> Repair;
    // Refuses, with a warning, an output onto a file an open tab holds; true when path may be written.
    std::function<bool(const QString &path)> AcceptOutput;
};

} // namespace lumivelle::exporting
