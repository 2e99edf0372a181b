#pragma once

#include "app/SignatureList/SignatureRow.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace quorin::ui {
class RelayCommand;
}

namespace lumivelle::signing {

// The signature list's model: a heading with the file's name and one row per checked signature, in the
// validator's order. Read-only and without an outcome: it checks nothing itself and closing it changes
// nothing. UI thread only.
class SignaturesViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the reader")
    Q_PROPERTY(QString heading READ Heading CONSTANT)
    Q_PROPERTY(QVariantList rows READ RowsList CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *closeCommand READ CloseCommand CONSTANT)
    Q_MOC_INCLUDE("ui/RelayCommand.h")

public:
    // An empty list with an empty heading, as a designer previews the window.
    explicit SignaturesViewModel(QObject *parent = nullptr);
    // fileName: the name shown in the heading, without its folder.
    SignaturesViewModel(const QString &fileName,
        const std::vector<quorin::pdfengine::signing::PdfSignatureInfo> &results, QObject *parent = nullptr);
    ~SignaturesViewModel() override;

    // Formatted once, when the list is made.
    [[nodiscard]] const QString &Heading() const { return m_heading; }
    [[nodiscard]] const std::vector<SignatureRow> &Rows() const { return m_rows; }
    [[nodiscard]] quorin::ui::RelayCommand *CloseCommand() const { return m_closeCommand; }

Q_SIGNALS:
    // The window closes itself. Lower case, as QML handles it.
    void closeRequested();

private:
    [[nodiscard]] QVariantList RowsList() const;

    QString m_heading;
    std::vector<SignatureRow> m_rows;
    quorin::ui::RelayCommand *m_closeCommand;
};

} // namespace lumivelle::signing
