#pragma once

#include <QString>
#include <QStringList>

namespace quorin::core {

// A library bound at run time instead of at link time, so that a program loads it only when the code that
// needs it first runs (a worker that never meets an encrypted document never loads the cryptography
// library). The handle is never closed: the library stays until the process ends.
class SharedLibrary
{
public:
    // Opens the first candidate that loads (a path, or a bare name for the system's search) with dlopen's
    // flags; a path that does not exist is skipped. kind names the library in messages ("The PDF library"),
    // followed by name. Throws FileNotFoundException carrying every candidate's failure when none loads.
    [[nodiscard]] static SharedLibrary Open(
        const QString &kind, const QString &name, const QStringList &candidates, int flags);

    // Points target (a pointer to a function of the library's type) at symbol. Throws
    // NotSupportedException naming the symbol when the library lacks it.
    template<typename Function>
    void Resolve(const char *symbol, Function &target) const
    {
        target = reinterpret_cast<Function>(Address(symbol));
    }

private:
    SharedLibrary(QString kind, QString name, void *handle);

    [[nodiscard]] void *Address(const char *symbol) const;

    QString m_kind;
    QString m_name;
    void *m_handle; // never closed
};

} // namespace quorin::core
