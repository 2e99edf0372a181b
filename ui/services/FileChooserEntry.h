#pragma once

#include <QMetaType>
#include <QString>

namespace quorin::ui::services {

// One row of the file chooser's folder listing, as its view shows it.
struct FileChooserEntry {
    Q_GADGET
    Q_PROPERTY(QString name MEMBER Name CONSTANT)
    Q_PROPERTY(QString path MEMBER Path CONSTANT)
    Q_PROPERTY(bool isFolder MEMBER IsFolder CONSTANT)
    Q_PROPERTY(QString sizeText MEMBER SizeText CONSTANT)
    Q_PROPERTY(QString modifiedText MEMBER ModifiedText CONSTANT)

public:
    QString Name;
    QString Path; // absolute
    bool IsFolder = false;
    QString SizeText; // empty for folders
    QString ModifiedText;
};

} // namespace quorin::ui::services

Q_DECLARE_METATYPE(quorin::ui::services::FileChooserEntry)
