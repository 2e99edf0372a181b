#pragma once

#include "engine/export/PdfExport.h"
#include "ui/ObjectListModel.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace quorin::ui {
class RelayCommand;
}

namespace lumivelle::conversion {

class ExportChoice;

// The export dialog's model: eight formats as cards, one of them chosen, and the pages to convert
// (every page, the current one, or a typed range that must parse). Export sets Accepted and asks to be
// closed; the caller then reads Selected and Pages. It converts nothing itself. UI thread only.
class ExportViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the reader")
    Q_PROPERTY(quorin::ui::ObjectListModelBase *choices READ ChoicesModel CONSTANT)
    Q_PROPERTY(lumivelle::conversion::ExportChoice *selected READ Selected NOTIFY SelectedChanged)
    Q_PROPERTY(int pageCount READ PageCount CONSTANT)
    Q_PROPERTY(int scopeIndex READ ScopeIndex WRITE SetScopeIndex NOTIFY ScopeIndexChanged)
    Q_PROPERTY(bool isRange READ IsRange NOTIFY ScopeIndexChanged)
    Q_PROPERTY(QString rangeText READ RangeText WRITE SetRangeText NOTIFY RangeTextChanged)
    Q_PROPERTY(QString problem READ Problem NOTIFY ProblemChanged)
    Q_PROPERTY(bool hasProblem READ HasProblem NOTIFY ProblemChanged)
    Q_PROPERTY(quorin::ui::RelayCommand *exportCommand READ ExportCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *cancelCommand READ CancelCommand CONSTANT)
    Q_MOC_INCLUDE("app/ExportDialog/ExportChoice.h")
    Q_MOC_INCLUDE("ui/RelayCommand.h")

public:
    // currentPage counts from 1; the card of initial starts chosen (none when no card has it).
    ExportViewModel(int pageCount, int currentPage, quorin::pdfengine::conversion::PdfExportFormat initial,
        QObject *parent = nullptr);
    ~ExportViewModel() override;

    [[nodiscard]] const quorin::ui::ObjectListModel<ExportChoice> &Choices() const { return *m_choices; }
    [[nodiscard]] quorin::ui::ObjectListModelBase *ChoicesModel() const { return m_choices; }
    // The chosen card, else the first (Word document).
    [[nodiscard]] ExportChoice *Selected() const;
    [[nodiscard]] int PageCount() const { return m_pageCount; }
    [[nodiscard]] int ScopeIndex() const { return m_scopeIndex; }
    void SetScopeIndex(int value);
    [[nodiscard]] bool IsRange() const { return m_scopeIndex == 2; }
    [[nodiscard]] const QString &RangeText() const { return m_rangeText; }
    void SetRangeText(const QString &value);
    // The range's refusal while a range is chosen, else empty.
    [[nodiscard]] QString Problem() const;
    [[nodiscard]] bool HasProblem() const { return !Problem().isEmpty(); }
    // Zero-based, ascending; empty means every page.
    [[nodiscard]] std::vector<int> Pages() const;
    [[nodiscard]] bool Accepted() const { return m_accepted; }

    void Export();
    void Cancel();

    [[nodiscard]] quorin::ui::RelayCommand *ExportCommand() const { return m_exportCommand; }
    [[nodiscard]] quorin::ui::RelayCommand *CancelCommand() const { return m_cancelCommand; }

Q_SIGNALS:
    void SelectedChanged();
    void ScopeIndexChanged();
    void RangeTextChanged();
    void ProblemChanged();
    // The window closes itself. Lower case, as QML handles it.
    void closeRequested();

private:
    void OnChoiceSelected(ExportChoice *choice);

    quorin::ui::ObjectListModel<ExportChoice> *m_choices; // child of this model
    const int m_pageCount;
    const int m_currentPage;
    int m_scopeIndex = 0;
    QString m_rangeText;
    bool m_accepted = false;
    quorin::ui::RelayCommand *m_exportCommand;
    quorin::ui::RelayCommand *m_cancelCommand;
};

} // namespace lumivelle::conversion
