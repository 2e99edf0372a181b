#pragma once

#include "app/Reader/PageImageBudget.h"

namespace vellix::testing {

// Sets the shared page image budget's limit for the life of the object, then puts the previous one back.
class ScopedPageImageLimit
{
public:
    explicit ScopedPageImageLimit(qint64 limit)
        : m_previous(lumivelle::reader::PageImageBudget::Shared().Limit())
    {
        lumivelle::reader::PageImageBudget::Shared().SetLimit(limit);
    }
    ~ScopedPageImageLimit() { lumivelle::reader::PageImageBudget::Shared().SetLimit(m_previous); }
    ScopedPageImageLimit(const ScopedPageImageLimit &) = delete;
    ScopedPageImageLimit &operator=(const ScopedPageImageLimit &) = delete;

private:
    qint64 m_previous;
};

} // namespace vellix::testing
