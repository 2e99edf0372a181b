#include "app/Reader/PageImageBudget.h"

#include <QGuiApplication>
#include <QScreen>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace lumivelle::reader {

namespace {

double PrimaryScreenRatio()
{
    const auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    const QScreen *screen = app != nullptr ? QGuiApplication::primaryScreen() : nullptr;
    return screen != nullptr ? screen->devicePixelRatio() : 1.0;
}

// Page images are megabytes each and come and go as pages scroll by. The C library's allocator raises
// its threshold for mapping large blocks after the first such block is freed, so later images land in
// its heaps, which keep freed memory instead of returning it: the process would keep far more than the
// budget holds. A fixed threshold keeps every block of a megabyte or more mapped on its own, given back
// to the system the moment its image goes.
bool ReturnLargeBlocksToTheSystem()
{
    constexpr int largeBlock = 1 << 20;
    return mallopt(M_MMAP_THRESHOLD, largeBlock) == 1;
}

} // namespace

PageImageBudget::PageImageBudget(qint64 limit)
    : m_limit(limit)
{ }

PageImageBudget &PageImageBudget::Shared()
{
    [[maybe_unused]] static const bool returned = ReturnLargeBlocksToTheSystem();
    static PageImageBudget budget(LimitFor(PrimaryScreenRatio()));
    return budget;
}

qint64 PageImageBudget::LimitFor(double devicePixelRatio)
{
    const double ratio = std::isnan(devicePixelRatio) ? 1.0 : devicePixelRatio;
    const double factor = std::clamp(ratio * ratio, 1.0, MaxScreenFactor);
    return static_cast<qint64>(double(BaseLimit) * factor);
}

void PageImageBudget::SetLimit(qint64 limit)
{
    m_limit = limit;
    Trim();
}

void PageImageBudget::Charge(IPageImageHolder &holder, const void *group, qint64 bytes)
{
    Entry &entry = m_entries.try_emplace(&holder, Entry {&holder, group, 0, 0}).first->second;
    m_charged += bytes - entry.Bytes;
    entry.Group = group;
    entry.Bytes = bytes;
    entry.SeenAt = ++m_clock;
    Trim();
}

void PageImageBudget::Discharge(const IPageImageHolder &holder)
{
    const auto found = m_entries.find(&holder);
    if (found == m_entries.end()) {
        return;
    }
    m_charged -= found->second.Bytes;
    m_entries.erase(found);
}

void PageImageBudget::Seen(const IPageImageHolder &holder)
{
    const auto found = m_entries.find(&holder);
    if (found != m_entries.end()) {
        found->second.SeenAt = ++m_clock;
    }
}

void PageImageBudget::ReleaseGroup(const void *group)
{
    std::vector<const IPageImageHolder *> members;
    for (const auto &[holder, entry] : m_entries) {
        if (entry.Group == group) {
            members.push_back(holder);
        }
    }
    for (const IPageImageHolder *holder : members) {
        Drop(*holder);
    }
}

void PageImageBudget::Trim()
{
    while (m_charged > m_limit) {
        const Entry *oldest = nullptr;
        for (const auto &[holder, entry] : m_entries) {
            if (!holder->IsImageOnScreen() && (oldest == nullptr || entry.SeenAt < oldest->SeenAt)) {
                oldest = &entry;
            }
        }
        if (oldest == nullptr) {
            return; // everything left is on screen
        }
        Drop(*oldest->Owner);
    }
}

void PageImageBudget::Drop(const IPageImageHolder &holder)
{
    const auto found = m_entries.find(&holder);
    if (found == m_entries.end()) {
        return; // dropping an earlier image released this one too
    }
    IPageImageHolder *owner = found->second.Owner;
    Discharge(holder);
    // Last: the holder may call back into the budget.
    owner->DropImage();
}

} // namespace lumivelle::reader
