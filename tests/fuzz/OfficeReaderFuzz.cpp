// The Office reader: arbitrary bytes as a .docx, .xlsx or .pptx file (the first byte picks which), read
// as a zip archive whose XML parts are parsed and walked. Only the reader's documented refusals may end
// a conversion.
#include "engine/conversion/OfficeReader.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QFile>
#include <QTemporaryDir>

using namespace quorin::pdfengine::conversion;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    static const QTemporaryDir dir;
    static constexpr const char *names[] = {"input.docx", "input.xlsx", "input.pptx"};
    const QString path = dir.filePath(QString::fromLatin1(names[data[0] % 3]));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data + 1), qint64(size - 1)) != qint64(size - 1)) {
        __builtin_trap();
    }
    file.close();
    vellix::fuzz::OnlyDocumentedFailures([&] { (void)OfficeReader::ToMarkdown(path); });
    return 0;
}
