/*
 * Turns an icon object into a style class by way of its tone. The groups are flattened into Map,
 * whose names are looked up in the application's resources to fill a process-wide table from
 * geometry pointer to tone. ToneOf reads that table, and Apply uses the answer to swap the tone
 * class in a class list. The derived tables are function-local statics filled on first use, so the
 * resources must hold the icons by the time a tone is wanted.
 */
#include "ui/theming/IconTones.h"

#include "ui/theming/DesignTokens.h"
#include "ui/theming/IconSet.h"
#include "ui/theming/ThemeResources.h"

#include <QHash>

namespace quorin::ui::theming {

namespace {

// Tone is the bare name without "tone-", and Icons are names without "Icon.".
struct ToneGroup {
    const char *Tone;
    std::initializer_list<const char *> Icons;
};

// In the map's order; a tone may appear in several runs.
const ToneGroup toneGroups[] = {
    {"blue", {"File", "FileDocument", "FileLarge", "Save", "Download", "Import", "Copy", "Paste", "Cut", "Tree",
              "Braces", "Code", "Api", "Globe", "Info", "Monitor", "Home", "Apps", "Send", "External", "Swap", "Minify"}},
    {"purple", {"Batch", "TextRecognition"}},
    {"red", {"Redact"}},
    {"amber", {"FolderOpen", "Folder", "Star", "StarOutline", "Bell", "Pin", "PinOff", "Key", "KeyChain", "Highlight",
               "Sparkle", "Quote"}},
    {"green", {"FilePlus", "Plus", "CheckCircle", "FileCheck", "ShieldCheck", "Restore", "Table", "Chart"}},
    {"red", {"Delete", "AlertCircle", "Stop"}},
    {"purple", {"Format", "Edit", "Rename", "TextBox", "Alphabet", "Translate", "Signature", "Header", "Stamp", "Sort",
                "Filter", "Replace", "Compare", "Fingerprint", "Incognito", "Eye", "EyeOff"}},
    {"teal", {"RotateRight", "RotateLeft", "Refresh", "Undo", "Redo", "History", "Clock", "CalendarClock", "Crop",
              "Resize", "FitWidth", "FitPage", "ZoomIn", "ZoomOut", "Search", "Speed"}},
    {"orange", {"Printer", "Present", "Hash", "Dice", "Certificate", "CardAccount", "LockReset", "ShieldLock", "Lock",
                "FileLock"}},
    {"purple", {"Draw"}},
    {"blue", {"Square", "Circle", "Line", "ArrowDiagonal"}},
    {"amber", {"Note"}},
    {"purple", {"Underline"}},
    {"red", {"Strikethrough"}},
    {"green", {"Image"}},
    {"pink", {"Palette"}},
};

const QString tonePrefix = QStringLiteral("tone-");

// Built once, from the first application that holds the icons (the shared design tokens), and kept:
// icon resources are never replaced afterwards. An application without icons leaves it unbuilt.
QHash<const IconGeometry *, QString> &GeometryTable(const ThemeResources &app)
{
    static QHash<const IconGeometry *, QString> table;
    // Emptiness means not built yet: a call that finds no icon leaves the next call to try again,
    // while a single icon found ends the search for good.
    if (table.isEmpty()) {
        for (const auto &[name, tone] : IconTones::Map()) {
            const QVariant resource = app.LookupWithoutVariant(DesignTokens::IconKeyPrefix + name);
            // A missing key, or a value that is not an IconGeometry, comes out as null and is
            // skipped.
            if (const auto *geometry = qobject_cast<const IconGeometry *>(resource.value<QObject *>())) {
                table.insert(geometry, tone);
            }
        }
    }
    return table;
}

} // namespace

namespace IconTones {

const std::vector<std::pair<QString, QString>> &Map()
{
    static const std::vector<std::pair<QString, QString>> map = [] {
        std::vector<std::pair<QString, QString>> entries;
        for (const ToneGroup &group : toneGroups) {
            for (const char *icon : group.Icons) {
                entries.emplace_back(QString::fromLatin1(icon), QString::fromLatin1(group.Tone));
            }
        }
        return entries;
    }();
    return map;
}

const QStringList &ToneClasses()
{
    // Tones that recur in later runs count once: the 16 runs give 8 classes, from "tone-blue" to
    // "tone-pink".
    static const QStringList classes = [] {
        QStringList list;
        for (const auto &entry : Map()) {
            const QString toneClass = tonePrefix + entry.second;
            if (!list.contains(toneClass)) {
                list.append(toneClass);
            }
        }
        return list;
    }();
    return classes;
}

QString ToneOf(const IconGeometry *geometry, const ThemeResources *app)
{
    if (geometry == nullptr || app == nullptr) {
        return {};
    }
    // A geometry the table lacks gives an empty string, the same answer as null arguments. The
    // pointer is only compared, not followed.
    return GeometryTable(*app).value(geometry);
}

QStringList Apply(QStringList classes, const IconGeometry *geometry, const ThemeResources *app)
{
    const QString tone = ToneOf(geometry, app);
    // A tone class that is already right stays where it is, so applying twice changes nothing
    // more: for a blue icon {"a", "tone-red", "b"} becomes {"a", "b", "tone-blue"} and then stays
    // so.
    for (const QString &toneClass : ToneClasses()) {
        if (tone.isEmpty() || toneClass != tonePrefix + tone) {
            classes.removeAll(toneClass);
        }
    }
    if (!tone.isEmpty() && !classes.contains(tonePrefix + tone)) {
        classes.append(tonePrefix + tone);
    }
    return classes;
}

} // namespace IconTones

} // namespace quorin::ui::theming
