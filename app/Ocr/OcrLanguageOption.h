#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace lumivelle {

// One recognition language a user can pick in a list.
class OcrLanguageOption : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the OCR dialog")
    Q_PROPERTY(QString code READ Code CONSTANT)
    Q_PROPERTY(QString name READ Name CONSTANT)
    Q_PROPERTY(bool isSelected READ IsSelected WRITE SetIsSelected NOTIFY IsSelectedChanged)

public:
    // Not selected. Creators pass NameOf(code) as the name.
    OcrLanguageOption(QString code, QString name, QObject *parent = nullptr);

    [[nodiscard]] const QString &Code() const { return m_code; }
    [[nodiscard]] const QString &Name() const { return m_name; }
    [[nodiscard]] bool IsSelected() const { return m_isSelected; }
    void SetIsSelected(bool value);

    // A readable name for a Tesseract model code in the user-interface language: "eng" is English,
    // "deu_latf" German (Latf), "jpn_vert" Japanese (vertical); a code no language matches is shown as is.
    [[nodiscard]] static QString NameOf(const QString &code);
    // The model code for a culture name ("de-DE" gives "deu"; every Chinese culture "chi_sim"), or nothing.
    [[nodiscard]] static std::optional<QString> CodeForCulture(const QString &culture);

Q_SIGNALS:
    void IsSelectedChanged();

private:
    QString m_code;
    QString m_name;
    bool m_isSelected = false;
};

} // namespace lumivelle
