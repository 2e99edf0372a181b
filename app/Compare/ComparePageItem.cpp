/*
 * Wraps the comparison result of one page position and derives the texts its list row shows. Page
 * indexes in the result count from zero, and a negative one means that document has no such page.
 * The result is fixed at construction, and each text is worked out from it on demand.
 */
#include "app/Compare/ComparePageItem.h"

#include "platform/localization/Localizer.h"

#include <QStringList>

namespace lumivelle::compare {

namespace {

using quorin::localization::Localizer;

void Quote(QStringList &words, const std::vector<QString> &texts, const QString &sign)
{
    const size_t count = std::min(texts.size(), static_cast<size_t>(ComparePageItem::MaxWords));
    for (size_t i = 0; i < count; ++i) {
        words.append(sign + texts[i]);
    }
}

} // namespace

ComparePageItem::ComparePageItem(quorin::pdfengine::conversion::PdfPageDiff diff, QObject *parent)
    : QObject(parent)
    , m_diff(std::move(diff))
{ }

QString ComparePageItem::Title() const
{
    // PageB 3 gives page 4; PageB -1 with PageA 5 gives page 6.
    const int page = m_diff.PageB >= 0 ? m_diff.PageB + 1 : m_diff.PageA + 1;
    return Localizer::Current().Format(QStringLiteral("pdf.compare.page"), {page});
}

QString ComparePageItem::Detail() const
{
    const Localizer &texts = Localizer::Current();
    // The order of the checks matters: a page found in one document only has no counterpart to
    // count against, and a changed size is reported alone, without the turn or the counts.
    if (m_diff.PageA < 0) {
        return texts.Get(QStringLiteral("pdf.compare.onlyChanged"));
    }
    if (m_diff.PageB < 0) {
        return texts.Get(QStringLiteral("pdf.compare.onlyOriginal"));
    }
    if (m_diff.SizeChanged) {
        return texts.Get(QStringLiteral("pdf.compare.sizeChanged"));
    }
    if (!HasChanges()) {
        return texts.Get(QStringLiteral("pdf.compare.same"));
    }
    QStringList parts;
    if (m_diff.Rotation != 0) {
        parts.append(texts.Format(QStringLiteral("pdf.compare.turned"), {m_diff.Rotation}));
    }
    // Zero counts add nothing, so two removed boxes and one area give two parts.
    const auto add = [&parts, &texts](const char *key, size_t count) {
        if (count > 0) {
            parts.append(texts.Plural(QString::fromLatin1(key), static_cast<qint64>(count)));
        }
    };
    add("pdf.compare.removed", m_diff.Removed.size());
    add("pdf.compare.added", m_diff.Added.size());
    add("pdf.compare.areas", m_diff.Visual.size());
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString ComparePageItem::Words() const
{
    QStringList words;
    Quote(words, m_diff.RemovedText, QStringLiteral("\u2212 "));
    Quote(words, m_diff.AddedText, QStringLiteral("+ "));
    return words.join(QStringLiteral("   "));
}

} // namespace lumivelle::compare
