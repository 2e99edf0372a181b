#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace lumivelle::batch {

// One listed input file of the batch page.
class BatchFile : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the batch page")
    Q_PROPERTY(QString path READ Path CONSTANT)
    Q_PROPERTY(QString name READ Name CONSTANT)
    Q_PROPERTY(QString folder READ Folder CONSTANT)
    Q_PROPERTY(QString size READ Size CONSTANT)

public:
    explicit BatchFile(QString path, QObject *parent = nullptr);

    [[nodiscard]] const QString &Path() const { return m_path; }
    [[nodiscard]] QString Name() const;
    // Empty when the path names no folder.
    [[nodiscard]] QString Folder() const;
    // The size on disk now ("12 KB", "3.4 MB" in the current culture); empty when the file is gone.
    [[nodiscard]] QString Size() const;

private:
    QString m_path;
};

} // namespace lumivelle::batch
