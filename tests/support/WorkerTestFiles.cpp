/*
 * Prepares PDF files for worker tests inside a folder the caller owns, using gzip and qpdf as
 * outside programs, and names the worker executable. A failed step is recorded as a test failure,
 * yet the target path is still returned.
 */
#include "tests/support/WorkerTestFiles.h"

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vellix::testing {

QString WorkerRealPdf(const QTemporaryDir &dir, const QString &relative)
{
    const QString source = QStringLiteral("/usr/share/doc/") + relative;
    const QString target = dir.filePath(QFileInfo(relative).fileName());
    if (QFileInfo::exists(source)) {
        EXPECT_TRUE(QFile::copy(source, target));
        return target;
    }
    // Only the compressed form is left to try. gzip -d replaces "name.pdf.gz" with "name.pdf",
    // which is exactly target.
    EXPECT_TRUE(QFile::copy(source + QStringLiteral(".gz"), target + QStringLiteral(".gz")))
        << "missing " << source.toStdString();
    const ProgramResult unpacked
        = RunProgram(QStringLiteral("gzip"), {QStringLiteral("-d"), target + QStringLiteral(".gz")});
    EXPECT_EQ(unpacked.ExitCode, 0) << unpacked.Output.toStdString();
    return target;
}

QString WorkerEncryptedCopy(const QTemporaryDir &dir, const QString &source)
{
    const QString target = dir.filePath(QStringLiteral("encrypted-") + QFileInfo(source).fileName());
    // qpdf takes the user password, the owner password and the key length in this order; "--" ends
    // the encryption options.
    const ProgramResult result = RunProgram(QStringLiteral("qpdf"),
        {QStringLiteral("--encrypt"), QStringLiteral("secret"), QStringLiteral("owner"), QStringLiteral("256"),
            QStringLiteral("--"), source, target});
    EXPECT_EQ(result.ExitCode, 0) << result.Output.toStdString();
    return target;
}

QString WorkerProgram()
{
    return BinaryFolder() + QStringLiteral("/vellix-worker");
}

} // namespace vellix::testing
