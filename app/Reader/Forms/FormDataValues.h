#pragma once

#include <QHash>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace lumivelle::reader {

// Field names and their values as a form-data file holds them. Names compare ordinally and case-sensitively;
// entries keep the order in which their names were first set, and setting a name again replaces its value
// in place.
class FormDataValues
{
public:
    using Entry = std::pair<QString, QString>;

    void Set(const QString &name, const QString &value);
    [[nodiscard]] std::optional<QString> Value(const QString &name) const;
    [[nodiscard]] bool Contains(const QString &name) const { return m_index.contains(name); }
    [[nodiscard]] const std::vector<Entry> &Entries() const { return m_entries; }
    [[nodiscard]] qsizetype Size() const { return qsizetype(m_entries.size()); }

    friend bool operator==(const FormDataValues &a, const FormDataValues &b) { return a.m_entries == b.m_entries; }

private:
    std::vector<Entry> m_entries;
    QHash<QString, qsizetype> m_index; // position of each name in m_entries
};

} // namespace lumivelle::reader
