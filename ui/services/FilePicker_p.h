/*
 * Turns the untyped list handed to finish() into QUrls, in order, and emits them through Finished,
 * even when the list is empty.
 */
#pragma once

#include <QList>
#include <QObject>
#include <QUrl>
#include <QVariantList>

namespace quorin::ui::services {

// Receives what the picker returned.
class PickerSink : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void finish(const QVariantList &picked)
    {
        QList<QUrl> urls;
        for (const QVariant &item : picked) {
            urls.append(item.toUrl());
        }
        Q_EMIT Finished(urls);
    }
Q_SIGNALS:
    void Finished(const QList<QUrl> &picked);
};

} // namespace quorin::ui::services
