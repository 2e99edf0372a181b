#pragma once

#include <QString>

// What the program keeps for itself (the database, stored versions, temporary copies of documents) is
// readable by its user alone: files 0600, folders 0700, whatever the user's umask or an earlier version
// left behind.
namespace quorin::core::filesystem::PrivateAccess {

// Creates an empty file with mode 0600 when none exists, so that a library that creates the file
// itself (SQLite, which also gives its journals the database's mode) starts from a private one; an
// existing file loses its group and other bits. Throws IOException or UnauthorizedAccessException.
void EnsurePrivateFile(const QString &path);

// Takes the group and other bits from one file or folder; a missing path is no error. Throws
// IOException or UnauthorizedAccessException.
void MakePrivate(const QString &path);

// Takes the group and other bits from root and from every file and folder below it that belongs to
// this user, and gives each such folder a default access list under which new files are created 0600
// and new folders 0700 whatever the creator's umask (where the file system has access lists).
// Symbolic links are neither followed nor changed. An entry that cannot be changed is skipped; returns
// how many modes were tightened.
int TightenTree(const QString &root);

} // namespace quorin::core::filesystem::PrivateAccess
