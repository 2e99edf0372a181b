/*
 * Puts a shell script named pkexec in a temporary folder at the front of PATH, so code that looks
 * pkexec up there runs the script. The test and the script talk through files beside it: exit and
 * stderr are read at each run, so they may change between runs, and arguments is overwritten by
 * each run.
 */
#include "tests/support/FakePkexec.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vellix::testing {

FakePkexec::FakePkexec()
    : m_path("PATH", QFile::encodeName(m_dir.path()) + ':' + qgetenv("PATH"))
{
    const QString script = m_dir.filePath(QStringLiteral("pkexec"));
    Write(QStringLiteral("pkexec"), "#!/bin/sh\n"
                                    "here=$(dirname \"$0\")\n"
                                    "printf '%s\\n' \"$@\" > \"$here/arguments\"\n"
                                    "[ -f \"$here/stderr\" ] && cat \"$here/stderr\" >&2\n"
                                    "exit $(cat \"$here/exit\" 2>/dev/null || echo 0)\n");
    // Without the execute bit a PATH search would pass the script over.
    EXPECT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void FakePkexec::SetExitStatus(int status) const
{
    Write(QStringLiteral("exit"), QByteArray::number(status));
}

void FakePkexec::SetErrorText(const QByteArray &text) const
{
    Write(QStringLiteral("stderr"), text);
}

QStringList FakePkexec::Arguments() const
{
    QFile file(m_dir.filePath(QStringLiteral("arguments")));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // printf ends each argument with a newline, so the split leaves an empty last part to drop.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool FakePkexec::Ran() const
{
    return QFile::exists(m_dir.filePath(QStringLiteral("arguments")));
}

void FakePkexec::Write(const QString &name, const QByteArray &bytes) const
{
    QFile file(m_dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace vellix::testing
