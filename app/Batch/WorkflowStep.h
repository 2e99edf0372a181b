#pragma once

#include "app/Batch/PdfBatchPayload.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace lumivelle::batch {

// One row of the batch page's step list: the settings of one action, fixed when the step was added, and
// the texts that describe it. The texts are made at every read in the current language, and announced
// again when the language changes.
class WorkflowStep : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the batch page")
    Q_PROPERTY(QString title READ Title NOTIFY TextsChanged)
    Q_PROPERTY(QString detail READ Detail NOTIFY TextsChanged)
    Q_PROPERTY(bool hasDetail READ HasDetail NOTIFY TextsChanged)

public:
    explicit WorkflowStep(PdfBatchPayload settings, QObject *parent = nullptr);

    [[nodiscard]] const PdfBatchPayload &Settings() const { return m_settings; }
    // The action's name: "pdf.batch.action.<number>".
    [[nodiscard]] QString Title() const;
    // The step's main setting in a few words (the compression level, the picture format, the stamp text,
    // the recognition languages); empty for the actions without one.
    [[nodiscard]] QString Detail() const;
    [[nodiscard]] bool HasDetail() const { return !Detail().isEmpty(); }

Q_SIGNALS:
    void TextsChanged();

private:
    PdfBatchPayload m_settings;
};

} // namespace lumivelle::batch
