#pragma once

#include "ui/services/FileChooserRequest.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace quorin::ui::services {

// Where a file chooser starts: in the folder of the document the user works on, else in the folder that
// the same kind of chooser (opening PDFs, saving pictures, choosing a folder…) was last used in during
// this run, else in the user's Documents folder, else at home.
class ChooserFolders
{
public:
    // The folder of the document at hand, for every chooser of the process, whichever dialog service
    // shows it (the reader may select a document before the main window's service exists); empty when
    // there is none (a new document, no tab). UI thread only.
    static void SetDocumentFolder(const QString &folder);

    [[nodiscard]] QString StartFolder(const FileChooserRequest &request) const;
    // Keeps the folder of what the user chose for the next chooser of the same kind.
    void Remember(const FileChooserRequest &request, const QStringList &chosen);

private:
    [[nodiscard]] static QString KindOf(const FileChooserRequest &request);

    QHash<QString, QString> m_lastFolders; // by kind
};

} // namespace quorin::ui::services
