/*
 * Declares the model that QML binds to for the document report. Most properties are CONSTANT,
 * because the inspection is fixed at construction; only the structure result and the working flag
 * change later, each with its own signal. The view starts work through the command objects, whose
 * handlers call the public asynchronous methods, and these meet in RunAsync. The model doesn't
 * open, save or examine a document itself: that work lies in the functions given to the
 * constructor.
 */
#pragma once

#include "app/Inspection/ReportRows.h"
#include "engine/inspection/PdfInspection.h"
#include "engine/security/PdfSecurity.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace quorin::ui {
// Forward declarations are enough for the pointers in this class; the Q_MOC_INCLUDE lines give the
// generated meta-object code the full types.
class AsyncRelayCommand;
class RelayCommand;
} // namespace quorin::ui

namespace lumivelle::conversion {

// The document report's model: the facts, the accessibility checks and the content details of one
// inspection as display texts, and four actions the reader hands in (extract pictures, save attachments,
// check the structure, save a repaired copy), run one at a time under IsWorking. The actions report their
// own outcome and failures; the model only shows the last structure check. UI thread only.
class InspectViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the reader")
    Q_PROPERTY(QString fileName READ FileName CONSTANT)
    Q_PROPERTY(QVariantList facts READ FactsList CONSTANT)
    Q_PROPERTY(QVariantList checks READ ChecksList CONSTANT)
    Q_PROPERTY(QString checksSummary READ ChecksSummary CONSTANT)
    Q_PROPERTY(QString pageSizes READ PageSizesText CONSTANT)
    Q_PROPERTY(QVariantList fonts READ FontsList CONSTANT)
    Q_PROPERTY(bool hasFonts READ HasFonts CONSTANT)
    Q_PROPERTY(QStringList attachments READ AttachmentNames CONSTANT)
    Q_PROPERTY(bool hasAttachments READ HasAttachments CONSTANT)
    Q_PROPERTY(bool hasImages READ HasImages CONSTANT)
    Q_PROPERTY(QString scripts READ Scripts CONSTANT)
    Q_PROPERTY(bool hasScripts READ HasScripts CONSTANT)
    Q_PROPERTY(QString pdfA READ PdfA CONSTANT)
    Q_PROPERTY(QString scannedNote READ ScannedNote CONSTANT)
    Q_PROPERTY(bool hasScannedNote READ HasScannedNote CONSTANT)
    Q_PROPERTY(QString structureText READ StructureText NOTIFY StructureChanged)
    Q_PROPERTY(bool hasStructure READ HasStructure NOTIFY StructureChanged)
    Q_PROPERTY(bool structureSound READ StructureSound NOTIFY StructureChanged)
    Q_PROPERTY(bool canRepair READ CanRepair NOTIFY StructureChanged)
    Q_PROPERTY(bool isWorking READ IsWorking NOTIFY IsWorkingChanged)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *extractImagesCommand READ ExtractImagesCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *extractAttachmentsCommand READ ExtractAttachmentsCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *checkStructureCommand READ CheckStructureCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *repairCommand READ RepairCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *closeCommand READ CloseCommand CONSTANT)
    Q_MOC_INCLUDE("ui/AsyncRelayCommand.h")
    Q_MOC_INCLUDE("ui/RelayCommand.h")

public:
    using Action = std::function<QCoro::Task<>()>;
    using Check = std::function<QCoro::Task<std::optional<quorin::pdfengine::PdfStructureCheck>>()>;

    // Problems quoted under a structure check's first line.
    static constexpr int MaxProblemLines = 5;

    // All four functions must be callable, since they are invoked without a test for an empty
    // std::function. The check signals "no result" with an empty optional.
    InspectViewModel(QString fileName, quorin::pdfengine::PdfInspection report, Action extractImages,
        Action extractAttachments, Check check, Action repair, QObject *parent = nullptr);
    ~InspectViewModel() override;

    [[nodiscard]] const QString &FileName() const { return m_fileName; }
    // The raw inspection behind the display texts. The reference is valid as long as the model
    // lives.
    [[nodiscard]] const quorin::pdfengine::PdfInspection &Report() const { return m_report; }
    [[nodiscard]] const std::vector<ReportFact> &Facts() const { return m_facts; }
    [[nodiscard]] const std::vector<ReportCheck> &Checks() const { return m_checks; }
    [[nodiscard]] const std::vector<ReportFont> &Fonts() const { return m_fonts; }
    [[nodiscard]] QString ChecksSummary() const;
    // Sizes keep the inspection's order, separated by commas; without sizes the text is empty.
    [[nodiscard]] QString PageSizesText() const { return m_report.PageSizes.join(QStringLiteral(", ")); }
    // Agrees with the fonts list, which holds one row for each font of the inspection.
    [[nodiscard]] bool HasFonts() const { return !m_report.Fonts.empty(); }
    [[nodiscard]] QStringList AttachmentNames() const;
    [[nodiscard]] bool HasAttachments() const { return !m_report.Attachments.empty(); }
    [[nodiscard]] bool HasImages() const { return m_report.Images > 0; }
    [[nodiscard]] QString Scripts() const;
    [[nodiscard]] bool HasScripts() const { return m_report.JavaScripts > 0; }
    [[nodiscard]] QString PdfA() const;
    [[nodiscard]] QString ScannedNote() const;
    // Derived from the text itself, so that the note and its visibility can't disagree.
    [[nodiscard]] bool HasScannedNote() const { return !ScannedNote().isEmpty(); }
    [[nodiscard]] const QString &StructureText() const { return m_structureText; }
    // False until the first structure check gives a result, since only ShowStructure fills the
    // text.
    [[nodiscard]] bool HasStructure() const { return !m_structureText.isEmpty(); }
    // Also false before any check has run, so a view must look at hasStructure before it reads
    // false as a bad result.
    [[nodiscard]] bool StructureSound() const { return m_structureSound; }
    // Not simply the opposite of StructureSound: before the first check both are false. The repair
    // command doesn't consult this flag, as its predicate looks only at IsWorking.
    [[nodiscard]] bool CanRepair() const { return m_canRepair; }
    [[nodiscard]] bool IsWorking() const { return m_isWorking; }

    // A byte count as the report shows it: "—", "12 KB", "3.4 MB".
    [[nodiscard]] static QString Size(qint64 bytes);

    // These four can also be awaited directly. A direct call doesn't pass through a command's
    // predicate, so the caller must first see that IsWorking is false.
    [[nodiscard]] QCoro::Task<> ExtractImagesAsync();
    [[nodiscard]] QCoro::Task<> ExtractAttachmentsAsync();
    [[nodiscard]] QCoro::Task<> CheckStructureAsync();
    [[nodiscard]] QCoro::Task<> RepairAsync();
    void Close();

    [[nodiscard]] quorin::ui::AsyncRelayCommand *ExtractImagesCommand() const { return m_extractImagesCommand; }
    [[nodiscard]] quorin::ui::AsyncRelayCommand *ExtractAttachmentsCommand() const
    {
        return m_extractAttachmentsCommand;
    }
    [[nodiscard]] quorin::ui::AsyncRelayCommand *CheckStructureCommand() const { return m_checkStructureCommand; }
    [[nodiscard]] quorin::ui::AsyncRelayCommand *RepairCommand() const { return m_repairCommand; }
    [[nodiscard]] quorin::ui::RelayCommand *CloseCommand() const { return m_closeCommand; }

Q_SIGNALS:
    // One signal for all four structure properties, which change together.
    void StructureChanged();
    // Sent only when the value really changes, before the commands are refreshed.
    void IsWorkingChanged();
    // The window closes itself. Lower case, as QML handles it.
    void closeRequested();

private:
    // Runs one action with the commands disabled; IsWorking ends false whatever happens.
    [[nodiscard]] QCoro::Task<> RunAsync(std::function<QCoro::Task<>()> action);
    // The one place that may write m_isWorking; setting the field directly would leave the
    // commands' enabled state stale.
    void SetIsWorking(bool value);
    // Replaces the whole previous result; nothing is merged from an earlier check.
    void ShowStructure(const quorin::pdfengine::PdfStructureCheck &check);
    // These three serve the QML properties only and build a new list at each read. C++ callers use
    // Facts, Checks and Fonts, which return references.
    [[nodiscard]] QVariantList FactsList() const;
    [[nodiscard]] QVariantList ChecksList() const;
    [[nodiscard]] QVariantList FontsList() const;

    // Const, in keeping with the CONSTANT properties that are read from it and from the report.
    const QString m_fileName;
    // Must stay declared before m_facts, whose initialiser reads it.
    const quorin::pdfengine::PdfInspection m_report;
    // The functions are const, so each run copies or calls them and can't move them away; an
    // action can be run again.
    const Action m_extractImages;
    const Action m_extractAttachments;
    const Check m_check;
    const Action m_repair;
    std::vector<ReportFact> m_facts;
    std::vector<ReportCheck> m_checks;
    std::vector<ReportFont> m_fonts;
    // Empty means that no structure result has been shown yet.
    QString m_structureText;
    bool m_structureSound = false;
    bool m_canRepair = false;
    // Shared by the predicates of the four asynchronous commands; the close command ignores it.
    bool m_isWorking = false;
    // Created once in the constructor and never replaced, which is what lets the properties be
    // CONSTANT.
    quorin::ui::AsyncRelayCommand *m_extractImagesCommand;
    quorin::ui::AsyncRelayCommand *m_extractAttachmentsCommand;
    quorin::ui::AsyncRelayCommand *m_checkStructureCommand;
    quorin::ui::AsyncRelayCommand *m_repairCommand;
    quorin::ui::RelayCommand *m_closeCommand;
};

} // namespace lumivelle::conversion
