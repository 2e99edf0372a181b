/*
 * Keeps batch passwords in one hash table guarded by a mutex. Keep hands out the key that Get and
 * Forget take, and entries stay until Forget removes them or the process ends.
 */
#include "app/Batch/PdfBatchSecrets.h"

#include <QHash>
#include <QUuid>

#include <mutex>

namespace lumivelle::batch::PdfBatchSecrets {

namespace {

struct Store {
    std::mutex Gate;
    QHash<QString, PdfBatchPasswords> Entries;
};

Store &TheStore()
{
    // C++ initialises a local static once, even when several threads arrive together.
    static Store store;
    return store;
}

} // namespace

QString Keep(const QString &input, const QString &open, const QString &permissions)
{
    const QString key = QUuid::createUuid().toString(QUuid::Id128);
    Store &store = TheStore();
    const std::scoped_lock lock(store.Gate);
    store.Entries.insert(key, PdfBatchPasswords {input, open, permissions});
    return key;
}

std::optional<PdfBatchPasswords> Get(const QString &key)
{
    if (key.isEmpty()) {
        return std::nullopt;
    }
    Store &store = TheStore();
    const std::scoped_lock lock(store.Gate);
    const auto found = store.Entries.constFind(key);
    if (found == store.Entries.cend()) {
        return std::nullopt;
    }
    // The copy is made before the lock is released, so a later Forget cannot affect it.
    return *found;
}

void Forget(const QString &key)
{
    Store &store = TheStore();
    const std::scoped_lock lock(store.Gate);
    store.Entries.remove(key);
}

} // namespace lumivelle::batch::PdfBatchSecrets
