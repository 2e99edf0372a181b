/*
 * Writes the small PDFs that the application's tests open, building the plain ones from numbered
 * text pages and the encrypted one from the plain file.
 */
#include "tests/app/kit/AppFixturePdfs.h"

#include "tests/engine/EngineTestFiles.h"
#include "tests/support/WorkerTestFiles.h"

#include <QTemporaryDir>

namespace vellix::testing {

namespace {

QString NumberedPagesPdf(const QTemporaryDir &dir, const QString &name, int count)
{
    std::vector<TextPage> pages;
    for (int i = 0; i < count; ++i) {
        // The index starts at 0 and the text at 1.
        pages.emplace_back(QStringList {QStringLiteral("Page %1").arg(i + 1)});
    }
    return WriteTestFile(dir, name, TextPdf(pages));
}

} // namespace

QString FixturePlainPdf(const QTemporaryDir &dir)
{
    return NumberedPagesPdf(dir, QStringLiteral("plain.pdf"), 1);
}

QString FixtureThreePagePdf(const QTemporaryDir &dir)
{
    return NumberedPagesPdf(dir, QStringLiteral("three-pages.pdf"), 3);
}

// Writes plain.pdf into dir first, since the encrypted copy is made from that file.
QString FixtureEncryptedPdf(const QTemporaryDir &dir)
{
    // WorkerEncryptedCopy encrypts with the same password.
    return WorkerEncryptedCopy(dir, FixturePlainPdf(dir));
}

} // namespace vellix::testing
