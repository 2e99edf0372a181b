/*
 * Finds the user's home folder in the password database and puts it into HOME when that variable
 * is unset or empty.
 */
#include "platform/core/HomeFolder.h"

#include <QFile>

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace quorin::core::HomeFolder {

std::optional<QString> FromPasswordDatabase()
{
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may return -1 for no fixed limit, hence the starting size of 16384.
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry {};
    passwd *found = nullptr;
    int error = 0;
    // A buffer too small for the entry is grown until the entry fits (a directory service can hold long ones).
    while ((error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE
        && buffer.size() < (std::size_t(1) << 20)) {
        buffer.resize(buffer.size() * 2);
    }
    // No error with a null found means that the user has no entry.
    if (error != 0 || found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') {
        return std::nullopt;
    }
    // pw_dir points into buffer, so the text is converted before buffer goes away.
    return QFile::decodeName(found->pw_dir);
}

std::optional<QString> EnsureSet()
{
    if (!qEnvironmentVariableIsEmpty("HOME")) {
        return std::nullopt;
    }
    std::optional<QString> home = FromPasswordDatabase();
    // HOME may exist but be empty, so setenv is told to overwrite.
    if (home) {
        ::setenv("HOME", QFile::encodeName(*home).constData(), 1);
    }
    return home;
}

} // namespace quorin::core::HomeFolder
