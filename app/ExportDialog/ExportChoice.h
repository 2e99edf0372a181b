#pragma once

#include "engine/export/PdfExport.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace lumivelle::conversion {

// One format the export dialog offers: its card's texts, icon and fidelity badge, and whether it is the
// chosen one. The texts are read from the localizer at each read.
class ExportChoice : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the export dialog's model")
    Q_PROPERTY(QString extension READ Extension CONSTANT)
    Q_PROPERTY(QString name READ Name CONSTANT)
    Q_PROPERTY(QString description READ Description CONSTANT)
    Q_PROPERTY(QString fidelityText READ FidelityText CONSTANT)
    Q_PROPERTY(QString iconKey READ IconKey CONSTANT)
    Q_PROPERTY(bool isExact READ IsExact CONSTANT)
    Q_PROPERTY(bool isExperimental READ IsExperimental CONSTANT)
    Q_PROPERTY(bool isApproximate READ IsApproximate CONSTANT)
    Q_PROPERTY(bool isSelected READ IsSelected WRITE SetIsSelected NOTIFY IsSelectedChanged)

public:
    // fidelity: "editable", "exact", "experimental" or "text".
    ExportChoice(quorin::pdfengine::conversion::PdfExportFormat format, QString extension, QString iconKey,
        QString fidelity, QObject *parent = nullptr);

    [[nodiscard]] quorin::pdfengine::conversion::PdfExportFormat Format() const { return m_format; }
    // With its dot: ".docx".
    [[nodiscard]] const QString &Extension() const { return m_extension; }
    [[nodiscard]] const QString &Fidelity() const { return m_fidelity; }
    [[nodiscard]] const QString &IconKey() const { return m_iconKey; }
    // The format's text key: "wordText", "powerPoint" …
    [[nodiscard]] QString Key() const;
    [[nodiscard]] QString Name() const;
    [[nodiscard]] QString Description() const;
    [[nodiscard]] QString FidelityText() const;
    [[nodiscard]] bool IsExact() const { return m_fidelity == QLatin1String("exact"); }
    [[nodiscard]] bool IsExperimental() const { return m_fidelity == QLatin1String("experimental"); }
    [[nodiscard]] bool IsApproximate() const
    {
        return m_fidelity == QLatin1String("editable") || m_fidelity == QLatin1String("text");
    }
    [[nodiscard]] bool IsSelected() const { return m_isSelected; }
    void SetIsSelected(bool value);

Q_SIGNALS:
    void IsSelectedChanged();

private:
    const quorin::pdfengine::conversion::PdfExportFormat m_format;
    const QString m_extension;
    const QString m_iconKey;
    const QString m_fidelity;
    bool m_isSelected = false;
};

} // namespace lumivelle::conversion
