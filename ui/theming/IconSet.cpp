#include "ui/theming/IconSet.h"

#include "platform/core/Errors.h"
#include "ui/theming/IconOutline.h"

#include <QHash>

namespace quorin::ui::theming {

namespace {

struct IconPath {
    const char *Name;
    const char *Path;
};

// The geometry comes from the Material Design Icons package, converted once (see icons/).
constexpr IconPath iconPaths[] = {
#include "ui/theming/IconPaths.inc"
};

const QHash<QString, QString> &PathsByName()
{
    static const QHash<QString, QString> paths = [] {
        QHash<QString, QString> table;
        for (const IconPath &icon : iconPaths) {
            table.insert(QString::fromLatin1(icon.Name), QString::fromLatin1(icon.Path));
        }
        return table;
    }();
    return paths;
}

} // namespace

IconGeometry::IconGeometry(QString name, QString path, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
    , m_path(std::move(path))
{
}

const QPainterPath &IconGeometry::Outline() const
{
    if (!m_outline) {
        try {
            m_outline = IconOutline::Parse(m_path);
        } catch (const core::FormatException &) {
            m_outline.emplace(); // the set's paths all parse (a test reads every one); any other shows nothing
        }
    }
    return *m_outline;
}

namespace IconSet {

const QStringList &Names()
{
    static const QStringList names = [] {
        QStringList list;
        for (const IconPath &icon : iconPaths) {
            list.append(QString::fromLatin1(icon.Name));
        }
        return list;
    }();
    return names;
}

std::optional<QString> PathOf(const QString &name)
{
    const auto found = PathsByName().constFind(name);
    if (found == PathsByName().cend()) {
        return std::nullopt;
    }
    return *found;
}

} // namespace IconSet

} // namespace quorin::ui::theming
