#pragma once

#include "app/Printing/PrinterOptions.h"
#include "app/Printing/PrinterSettings.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace quorin::ui {
class RelayCommand;
}

namespace lumivelle::printing {

// The print dialog's own printer properties sheet: the paper sizes, paper sources and qualities
// (resolutions) the chosen printer offers, each starting at the current settings' value. Accepting hands
// the settings with the sheet's choices to the owner; cancelling changes nothing. The first source and
// quality entries leave the setting to the printer. UI thread only.
class PrinterPropertiesSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the print dialog's model")
    Q_PROPERTY(bool isOpen READ IsOpen NOTIFY IsOpenChanged)
    Q_PROPERTY(QString printer READ Printer NOTIFY ChoicesChanged)
    Q_PROPERTY(QStringList paperSizes READ PaperSizeNames NOTIFY ChoicesChanged)
    Q_PROPERTY(QStringList sources READ SourceNames NOTIFY ChoicesChanged)
    Q_PROPERTY(QStringList qualities READ QualityNames NOTIFY ChoicesChanged)
    Q_PROPERTY(int paperIndex READ PaperIndex WRITE SetPaperIndex NOTIFY ChoicesChanged)
    Q_PROPERTY(int sourceIndex READ SourceIndex WRITE SetSourceIndex NOTIFY ChoicesChanged)
    Q_PROPERTY(int qualityIndex READ QualityIndex WRITE SetQualityIndex NOTIFY ChoicesChanged)
    Q_PROPERTY(quorin::ui::RelayCommand *acceptCommand READ AcceptCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *cancelCommand READ CancelCommand CONSTANT)
    Q_MOC_INCLUDE("ui/RelayCommand.h")

public:
    using AcceptedHandler = std::function<void(PrinterSettings settings)>;

    explicit PrinterPropertiesSheet(AcceptedHandler accepted, QObject *parent = nullptr);

    // Shows the printer's options with the settings' values chosen; a paper size the printer does not
    // list is kept as the first entry, so that opening and accepting changes nothing.
    void Open(const QString &printer, PrinterOptions options, PrinterSettings settings);

    [[nodiscard]] bool IsOpen() const { return m_isOpen; }
    [[nodiscard]] const QString &Printer() const { return m_printer; }
    [[nodiscard]] QStringList PaperSizeNames() const;
    [[nodiscard]] QStringList SourceNames() const;
    [[nodiscard]] QStringList QualityNames() const;
    [[nodiscard]] int PaperIndex() const { return m_paperIndex; }
    void SetPaperIndex(int value);
    [[nodiscard]] int SourceIndex() const { return m_sourceIndex; }
    void SetSourceIndex(int value);
    [[nodiscard]] int QualityIndex() const { return m_qualityIndex; }
    void SetQualityIndex(int value);
    // The settings the sheet was opened with, with its choices written over them.
    [[nodiscard]] PrinterSettings Chosen() const;

    [[nodiscard]] quorin::ui::RelayCommand *AcceptCommand() const { return m_acceptCommand; }
    [[nodiscard]] quorin::ui::RelayCommand *CancelCommand() const { return m_cancelCommand; }

Q_SIGNALS:
    void IsOpenChanged();
    void ChoicesChanged();

private:
    void SetIsOpen(bool value);
    void SetIndex(int &index, int value, int count);

    AcceptedHandler m_accepted;
    bool m_isOpen = false;
    QString m_printer;
    PrinterOptions m_options;
    PrinterSettings m_settings;
    int m_paperIndex = 0;
    int m_sourceIndex = 0;
    int m_qualityIndex = 0;
    quorin::ui::RelayCommand *m_acceptCommand;
    quorin::ui::RelayCommand *m_cancelCommand;
};

} // namespace lumivelle::printing
