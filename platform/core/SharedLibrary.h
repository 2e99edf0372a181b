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
    // A library of the system by its name, bound locally: its names stay out of the program's global scope,
    // where a program that links the same library already holds it (the load then hands back that copy).
    [[nodiscard]] static SharedLibrary OpenLocal(const QString &kind, const QString &name);
    // A module of this program, fileName in the program's own folder, bound locally.
    [[nodiscard]] static SharedLibrary OpenBesideProgram(const QString &kind, const QString &fileName);

    // The function table of a library (see QUORIN_LIBRARY_FUNCTIONS), bound locally by OpenLocal when it
    // is first asked for and kept for the process; a library that does not load, or lacks a function,
    // throws, and the next call tries again.
    template<typename Table>
    [[nodiscard]] static const Table &Bound(const QString &kind, const QString &name)
    {
        static const Table table = [&] {
            Table bound;
            bound.ResolveFrom(OpenLocal(kind, name));
            return bound;
        }();
        return table;
    }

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

// Declares the struct Table of a library's functions, each member typed after the library's own header
// declaration of it (headers name the functions without linking them). LIST(X) names every function as
// X(name); SharedLibrary::Bound<Table> binds them.
#define QUORIN_LIBRARY_MEMBER(name) decltype(&::name) name = nullptr;
#define QUORIN_LIBRARY_RESOLVE(name) library.Resolve(#name, name);
#define QUORIN_LIBRARY_FUNCTIONS(Table, LIST)                                                                          \
    struct Table {                                                                                                     \
        LIST(QUORIN_LIBRARY_MEMBER)                                                                                    \
        void ResolveFrom(const ::quorin::core::SharedLibrary &library) { LIST(QUORIN_LIBRARY_RESOLVE) }                \
    };
