/*
 * Keeps the pairs in a vector for their order and finds them through a hash from name to vector
 * position, which stays right because entries are never removed or moved.
 */
#include "app/Reader/Forms/FormDataValues.h"

namespace lumivelle::reader {

void FormDataValues::Set(const QString &name, const QString &value)
{
    const auto at = m_index.constFind(name);
    if (at != m_index.constEnd()) {
        m_entries[size_t(*at)].second = value;
        return;
    }
    m_index.insert(name, qsizetype(m_entries.size()));
    m_entries.emplace_back(name, value);
}

std::optional<QString> FormDataValues::Value(const QString &name) const
{
    const auto at = m_index.constFind(name);
    return at == m_index.constEnd() ? std::nullopt : std::optional(m_entries[size_t(*at)].second);
}

} // namespace lumivelle::reader
