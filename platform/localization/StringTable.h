#pragma once

#include "platform/localization/LocalizedEntry.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorin::localization {

// Each library embeds its tables as Qt resources named "Strings.<culture>.json" in a resource folder of
// its own, ":/strings/<library>", for example in its CMakeLists:
//     qt_add_resources(quorin_ui quorin_ui_strings PREFIX /strings/quorin_ui BASE resources/ui
//         FILES resources/ui/Strings.en.json resources/ui/Strings.de.json …)
// and the composition root hands that folder to Localizer::AddResources. qt_add_resources on a target
// links the resources through an object library, so static libraries need no Q_INIT_RESOURCE.
[[nodiscard]] QString StringResourceFolder(const QString &library);

// One culture's table of texts, as parsed from one "Strings.<culture>.json" document. Immutable.
class StringTable
{
public:
    struct Entry {
        QString Key;
        LocalizedEntry Value;
    };

    // A key given twice keeps its first position and its last value, as in a parsed document.
    StringTable(QString culture, std::vector<Entry> entries, bool isReviewed);

    // Reads a table document: one JSON object of keys to texts or plural objects, with comments and
    // trailing commas allowed and at most 64 levels deep. "$reviewed": false marks an unreviewed
    // translation; other "$" properties are notes. Throws InvalidDataException for a malformed table.
    [[nodiscard]] static StringTable Parse(const QString &culture, const QString &json);
    [[nodiscard]] static StringTable ParseUtf8(const QString &culture, const QByteArray &json);

    // Reads the table at path (a file or a ":/" resource), taking its culture from the file name.
    // Throws IOException when it cannot be read and InvalidDataException when it is malformed.
    [[nodiscard]] static StringTable Load(const QString &path);

    // The culture of a "Strings.<culture>.json" file name; nothing for any other name.
    [[nodiscard]] static std::optional<QString> CultureOfFileName(const QString &fileName);

    // The paths of the tables in a library's resource folder, in name order. Listing is cheap; each
    // table is read only when loaded. Throws ArgumentException when the folder is not embedded at all,
    // which means the library's resources were not linked.
    [[nodiscard]] static QStringList EmbeddedTables(const QString &resourceFolder);

    [[nodiscard]] const QString &Culture() const { return m_culture; }
    // In document order; keys are case-sensitive.
    [[nodiscard]] const std::vector<Entry> &Entries() const { return m_entries; }
    [[nodiscard]] bool IsReviewed() const { return m_isReviewed; }
    // Null when the table has no such key; the pointer lives as long as the table.
    [[nodiscard]] const LocalizedEntry *Find(const QString &key) const;

private:
    QString m_culture;
    std::vector<Entry> m_entries;
    QHash<QString, std::size_t> m_index; // key -> position in m_entries
    bool m_isReviewed = true;
};

} // namespace quorin::localization
