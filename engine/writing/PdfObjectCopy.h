#pragma once

#include "engine/writing/PdfObject.h"

#include <map>
#include <memory>

namespace quorin::pdfengine::writing {

class PdfFile;
class PdfUpdate;

// Copies objects of one file into an update of another: every object a copy reaches through references is
// added to the update once, under a new number, and the references are renumbered to match. Streams keep
// their encoded data and filters. The source must be unencrypted (its streams are copied as stored), and
// both the source and the update must outlive the copier. Failures are those of reading the source.
class PdfObjectCopy
{
public:
    PdfObjectCopy(const PdfFile &source, PdfUpdate &target);

    // The object as it is to be written into the target; a reference gives the reference to its copy.
    [[nodiscard]] PdfObjectPtr Copy(const PdfObjectPtr &object, int depth = 0);

private:
    const PdfFile &m_source;
    PdfUpdate &m_target;
    std::map<qint32, std::shared_ptr<PdfReference>> m_copied; // source number -> its copy
};

} // namespace quorin::pdfengine::writing
