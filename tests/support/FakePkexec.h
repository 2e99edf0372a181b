#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "tests/support/ScopedEnvironment.h"

namespace vellix::testing {

// A "pkexec" put first on PATH for as long as this object lives: it records its arguments, writes the
// error text it was given and ends with the exit status it was given (0 unless set).
class FakePkexec
{
public:
    FakePkexec();
    FakePkexec(const FakePkexec &) = delete;
    FakePkexec &operator=(const FakePkexec &) = delete;

    void SetExitStatus(int status) const;
    void SetErrorText(const QByteArray &text) const;
    // The arguments of the last run, one per item; empty when it never ran.
    [[nodiscard]] QStringList Arguments() const;
    [[nodiscard]] bool Ran() const;

private:
    void Write(const QString &name, const QByteArray &bytes) const;

    QTemporaryDir m_dir;
    ScopedEnvironment m_path;
};

} // namespace vellix::testing
