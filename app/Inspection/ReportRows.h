#pragma once

#include <QMetaType>
#include <QString>

namespace lumivelle::conversion {

// One fact card of the document report: "Pages" and "12".
struct ReportFact {
    Q_GADGET
    Q_PROPERTY(QString label MEMBER Label CONSTANT)
    Q_PROPERTY(QString value MEMBER Value CONSTANT)

public:
    QString Label;
    QString Value;

    [[nodiscard]] bool operator==(const ReportFact &other) const = default;
};

// One accessibility check as the report shows it: its title, the sentence for its result and its
// severity.
struct ReportCheck {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER Title CONSTANT)
    Q_PROPERTY(QString message MEMBER Message CONSTANT)
    Q_PROPERTY(bool isPass MEMBER IsPass CONSTANT)
    Q_PROPERTY(bool isWarning MEMBER IsWarning CONSTANT)
    Q_PROPERTY(bool isFail MEMBER IsFail CONSTANT)

public:
    QString Title;
    QString Message;
    bool IsPass = false;
    bool IsWarning = false;
    bool IsFail = false;

    [[nodiscard]] bool operator==(const ReportCheck &other) const = default;
};

// One font of the report: its name, on how many pages it was seen and whether it is embedded.
struct ReportFont {
    Q_GADGET
    Q_PROPERTY(QString name MEMBER Name CONSTANT)
    Q_PROPERTY(QString pagesText MEMBER PagesText CONSTANT)
    Q_PROPERTY(bool embedded MEMBER Embedded CONSTANT)
    Q_PROPERTY(QString embeddedText MEMBER EmbeddedText CONSTANT)

public:
    QString Name;
    QString PagesText;
    bool Embedded = false;
    QString EmbeddedText;

    [[nodiscard]] bool operator==(const ReportFont &other) const = default;
};

} // namespace lumivelle::conversion

Q_DECLARE_METATYPE(lumivelle::conversion::ReportFact)
Q_DECLARE_METATYPE(lumivelle::conversion::ReportCheck)
Q_DECLARE_METATYPE(lumivelle::conversion::ReportFont)
