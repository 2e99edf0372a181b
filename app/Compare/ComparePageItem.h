#pragma once

#include "engine/conversion/PdfComparison.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace lumivelle::compare {

// One compared page position of the compare page's list, with its texts in the current language.
class ComparePageItem : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the compare page")
    Q_PROPERTY(QString title READ Title CONSTANT)
    Q_PROPERTY(QString detail READ Detail CONSTANT)
    Q_PROPERTY(bool hasChanges READ HasChanges CONSTANT)
    Q_PROPERTY(QString words READ Words CONSTANT)

public:
    // At most this many removed and this many added words are quoted.
    static constexpr int MaxWords = 40;

    explicit ComparePageItem(quorin::pdfengine::conversion::PdfPageDiff diff, QObject *parent = nullptr);

    [[nodiscard]] const quorin::pdfengine::conversion::PdfPageDiff &Diff() const { return m_diff; }
    // "Page 4": the changed document's page number where it has the page, else the original's.
    [[nodiscard]] QString Title() const;
    [[nodiscard]] QString Detail() const;
    [[nodiscard]] bool HasChanges() const { return m_diff.HasChanges(); }
    // "− old   + new", empty without removed or added words.
    [[nodiscard]] QString Words() const;

private:
    const quorin::pdfengine::conversion::PdfPageDiff m_diff;
};

} // namespace lumivelle::compare
