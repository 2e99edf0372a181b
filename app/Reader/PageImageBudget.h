#pragma once

#include "app/Reader/IPageImageHolder.h"

#include <QtGlobal>

#include <unordered_map>

namespace lumivelle::reader {

// One memory budget for the rendered page images of every tab in every window. Each image held is
// charged by its size in bytes; whenever the total passes the limit, the images seen least recently are
// dropped, whichever tab or window holds them, until the total fits again. An image on screen is never
// dropped, so the total stays above the limit while more than that is on screen. A group (a tab) can
// give up all its images at once, as a tab does when it is hidden. Thumbnails are not charged.
//
// UI thread only. The program has one budget, Shared(); tests make their own. The first call of Shared()
// also has the C library give large freed blocks back to the system, without which freed images would
// stay in the process.
class PageImageBudget
{
public:
    // The limit at a device pixel ratio of 1. Page images grow with the square of the ratio, so the limit
    // does too (LimitFor), up to MaxScreenFactor times this: the same number of pages stays cached on a
    // high-density screen, and no screen takes more than 1 GiB. A constant rather than a setting: it is
    // no choice a reader makes.
    static constexpr qint64 BaseLimit = qint64(256) * 1024 * 1024;
    static constexpr double MaxScreenFactor = 4;

    explicit PageImageBudget(qint64 limit);
    PageImageBudget(const PageImageBudget &) = delete;
    PageImageBudget &operator=(const PageImageBudget &) = delete;

    // The program's budget, its limit set for the primary screen (LimitFor) on first use.
    [[nodiscard]] static PageImageBudget &Shared();
    // BaseLimit times the square of the ratio, the factor kept between 1 and MaxScreenFactor (a ratio
    // that is not a number counts as 1).
    [[nodiscard]] static qint64 LimitFor(double devicePixelRatio);

    [[nodiscard]] qint64 Limit() const { return m_limit; }
    // A lower limit drops images at once.
    void SetLimit(qint64 limit);
    [[nodiscard]] qint64 Charged() const { return m_charged; }
    [[nodiscard]] int Count() const { return static_cast<int>(m_entries.size()); }
    [[nodiscard]] bool IsCharged(const IPageImageHolder &holder) const { return m_entries.contains(&holder); }

    // holder now holds an image of bytes in group, in place of any it was charged for before, and it is
    // the image seen last. Then images are dropped down to the limit, holder's own among the candidates.
    void Charge(IPageImageHolder &holder, const void *group, qint64 bytes);
    // holder gave up its image; nothing when it holds none.
    void Discharge(const IPageImageHolder &holder);
    // holder's image is the one seen last; nothing when it holds none.
    void Seen(const IPageImageHolder &holder);
    // Drops every image of group, on screen or not.
    void ReleaseGroup(const void *group);

private:
    struct Entry {
        IPageImageHolder *Owner;
        const void *Group;
        qint64 Bytes;
        qint64 SeenAt;
    };

    void Trim();
    void Drop(const IPageImageHolder &holder);

    std::unordered_map<const IPageImageHolder *, Entry> m_entries;
    qint64 m_limit;
    qint64 m_charged = 0;
    qint64 m_clock = 0;
};

} // namespace lumivelle::reader
