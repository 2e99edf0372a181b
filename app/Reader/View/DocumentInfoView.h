#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace lumivelle::reader {

class PdfTabViewModel;

// The document information of a tab as texts for the properties panel: every entry empty without a tab
// or when the document does not have it. A tab never changes its document, so the entries change only
// with the tab.
class DocumentInfoView : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(lumivelle::reader::PdfTabViewModel *tab READ Tab WRITE SetTab NOTIFY TabChanged)
    Q_PROPERTY(QString title READ Title NOTIFY TabChanged)
    Q_PROPERTY(QString author READ Author NOTIFY TabChanged)
    Q_PROPERTY(QString subject READ Subject NOTIFY TabChanged)
    Q_PROPERTY(QString keywords READ Keywords NOTIFY TabChanged)
    Q_PROPERTY(QString creationDate READ CreationDate NOTIFY TabChanged)
    Q_PROPERTY(QString modificationDate READ ModificationDate NOTIFY TabChanged)
    Q_PROPERTY(QString creator READ Creator NOTIFY TabChanged)
    Q_PROPERTY(QString producer READ Producer NOTIFY TabChanged)
    Q_PROPERTY(QString version READ Version NOTIFY TabChanged)
    Q_MOC_INCLUDE("app/Reader/PdfTabViewModel.h")

public:
    explicit DocumentInfoView(QObject *parent = nullptr);

    [[nodiscard]] PdfTabViewModel *Tab() const;
    void SetTab(PdfTabViewModel *tab);

    [[nodiscard]] QString Title() const;
    [[nodiscard]] QString Author() const;
    [[nodiscard]] QString Subject() const;
    [[nodiscard]] QString Keywords() const;
    [[nodiscard]] QString CreationDate() const;
    [[nodiscard]] QString ModificationDate() const;
    [[nodiscard]] QString Creator() const;
    [[nodiscard]] QString Producer() const;
    [[nodiscard]] QString Version() const;

Q_SIGNALS:
    void TabChanged();

private:
    QPointer<PdfTabViewModel> m_tab;
};

} // namespace lumivelle::reader
