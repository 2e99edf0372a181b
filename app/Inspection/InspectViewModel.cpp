/*
 * Turns a finished PDF inspection into display rows and texts for the document report, and runs
 * the actions handed in from outside. The constructor builds the facts, checks and fonts once
 * through the helpers below, so these rows keep the language that was current at that moment,
 * while the summary texts are made anew on each call. The actions go through RunAsync, which sets
 * the working flag that the commands' predicates read. A structure check also passes its result to
 * ShowStructure, which replaces the structure texts and flags together and then signals once.
 */
#include "app/Inspection/InspectViewModel.h"

#include "platform/core/Formatting.h"
#include "platform/localization/Localizer.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"

#include <QPointer>
#include <QScopeGuard>

namespace lumivelle::conversion {

namespace {

using quorin::localization::Localizer;
using quorin::pdfengine::PdfCheckStatus;
using quorin::pdfengine::PdfInspection;
using quorin::pdfengine::PdfStructureStatus;

// 1,048,576 bytes, the point where Size changes from KB to MB. It is 64-bit like the byte counts
// it is compared with.
constexpr qint64 mebibyte = 1024 * 1024;

// The order of the rows here is the order in which FactsList hands them to the view.
std::vector<ReportFact> MakeFacts(const PdfInspection &report)
{
    const Localizer &texts = Localizer::Current();
    const QLocale culture = texts.FormatCulture();
    // Uses the localizer's format culture and not the system's, so that digit grouping matches the
    // texts around it.
    const auto count = [&culture](qint64 value) { return quorin::core::Format::Integer(value, u"N0", culture); };
    const auto fact = [&texts](const char *key, QString value) {
        return ReportFact {texts.Get(QString::fromLatin1(key)), std::move(value)};
    };
    return {
        fact("pdf.inspect.pages", count(report.Pages)),
        fact("pdf.inspect.words", count(report.Words)),
        fact("pdf.inspect.size", InspectViewModel::Size(report.FileSize)),
        fact("pdf.inspect.version", report.Version.isEmpty() ? QStringLiteral("\u2014") : report.Version),
        fact("pdf.inspect.images", count(report.Images)),
        fact("pdf.inspect.fonts", count(static_cast<qint64>(report.Fonts.size()))),
        fact("pdf.inspect.annotations", count(report.Annotations)),
        fact("pdf.inspect.links", count(report.Links)),
        fact("pdf.inspect.fields", count(report.FormFields)),
        fact("pdf.inspect.bookmarks", count(report.Bookmarks)),
        fact("pdf.inspect.signatures", count(report.Signatures)),
        fact("pdf.inspect.attachments", count(static_cast<qint64>(report.Attachments.size()))),
    };
}

// Both texts are found through the check's Id: an Id "x" with a warning takes its title from
// "pdf.inspect.check.x" and its message from "pdf.inspect.check.x.warning". A new check therefore
// needs a title and one message per status in the translations.
ReportCheck MakeCheck(const quorin::pdfengine::PdfCheck &check)
{
    const Localizer &texts = Localizer::Current();
    const QString key = QStringLiteral("pdf.inspect.check.") + check.Id;
    // Whatever is neither Pass nor Warning takes the fail text, while the flags below compare with
    // each value exactly. A new status has to be handled in both places.
    const char *status = check.Status == PdfCheckStatus::Pass ? "pass"
        : check.Status == PdfCheckStatus::Warning             ? "warning"
                                                              : "fail";
    return {texts.Get(key), texts.Format(key + QLatin1Char('.') + QString::fromLatin1(status), {check.Detail}),
        check.Status == PdfCheckStatus::Pass, check.Status == PdfCheckStatus::Warning,
        check.Status == PdfCheckStatus::Fail};
}

ReportFont MakeFont(const quorin::pdfengine::PdfFontInfo &font)
{
    const Localizer &texts = Localizer::Current();
    return {font.Name, texts.Plural(QStringLiteral("pdf.inspect.onPages"), font.Pages), font.Embedded,
        texts.Get(font.Embedded ? QStringLiteral("pdf.inspect.embedded") : QStringLiteral("pdf.inspect.notEmbedded"))};
}

// Copies each row into a QVariant so that QML can read its properties. T must be known to the
// meta-type system, as the row types are through Q_DECLARE_METATYPE.
template<typename T>
QVariantList ToList(const std::vector<T> &rows)
{
    QVariantList list;
    for (const T &row : rows) {
        list.append(QVariant::fromValue(row));
    }
    return list;
}

} // namespace

// Members are initialised in the order the header declares them, so m_report is filled before
// MakeFacts reads it. MakeFacts must be given the member, since the parameter has been moved from
// by then. The four asynchronous commands share one condition, which is why a single running
// action disables them all.
InspectViewModel::InspectViewModel(QString fileName, PdfInspection report, Action extractImages,
    Action extractAttachments, Check check, Action repair, QObject *parent)
    : QObject(parent)
    , m_fileName(std::move(fileName))
    , m_report(std::move(report))
    , m_extractImages(std::move(extractImages))
    , m_extractAttachments(std::move(extractAttachments))
    , m_check(std::move(check))
    , m_repair(std::move(repair))
    , m_facts(MakeFacts(m_report))
    , m_extractImagesCommand(new quorin::ui::AsyncRelayCommand(
          [this](std::stop_token) { return ExtractImagesAsync(); }, [this] { return !m_isWorking; }, this))
    , m_extractAttachmentsCommand(new quorin::ui::AsyncRelayCommand(
          [this](std::stop_token) { return ExtractAttachmentsAsync(); }, [this] { return !m_isWorking; }, this))
    , m_checkStructureCommand(new quorin::ui::AsyncRelayCommand(
          [this](std::stop_token) { return CheckStructureAsync(); }, [this] { return !m_isWorking; }, this))
    , m_repairCommand(new quorin::ui::AsyncRelayCommand(
          [this](std::stop_token) { return RepairAsync(); }, [this] { return !m_isWorking; }, this))
    , m_closeCommand(new quorin::ui::RelayCommand([this] { Close(); }, this))
{
    // Checks and fonts are exposed as CONSTANT properties without a change signal, so they must be
    // complete before the constructor returns.
    for (const quorin::pdfengine::PdfCheck &check : m_report.Accessibility) {
        m_checks.push_back(MakeCheck(check));
    }
    for (const quorin::pdfengine::PdfFontInfo &font : m_report.Fonts) {
        m_fonts.push_back(MakeFont(font));
    }
}

InspectViewModel::~InspectViewModel() = default;

// Examples: 0 gives the dash, 500 gives 1 KB, 12,800 gives 12 KB, 1,048,575 gives 1023 KB and
// 1,048,576 is the first value shown in MB.
QString InspectViewModel::Size(qint64 bytes)
{
    const Localizer &texts = Localizer::Current();
    if (bytes <= 0) {
        return QStringLiteral("\u2014");
    }
    if (bytes < mebibyte) {
        // The division drops the remainder, and the lower limit of 1 keeps a small file that isn't
        // empty from showing as 0 KB.
        return texts.Format(QStringLiteral("pdf.inspect.kb"), {QString::number(std::max<qint64>(1, bytes / 1024))});
    }
    const double megabytes = quorin::core::RoundHalfToEven(static_cast<double>(bytes) / mebibyte, 1);
    return texts.Format(
        QStringLiteral("pdf.inspect.mb"), {quorin::core::Format::Number(megabytes, u"0.0", texts.FormatCulture())});
}

// Only passes count as passed; warnings and failures both lower the first number. Five passes, one
// warning and one failure give 5 and 7.
QString InspectViewModel::ChecksSummary() const
{
    const auto passed = std::count_if(m_checks.begin(), m_checks.end(), [](const ReportCheck &c) { return c.IsPass; });
    return Localizer::Current().Format(
        QStringLiteral("pdf.inspect.checks.summary"), {qint64(passed), qint64(m_checks.size())});
}

QStringList InspectViewModel::AttachmentNames() const
{
    QStringList names;
    for (const quorin::pdfengine::PdfAttachmentInfo &attachment : m_report.Attachments) {
        names.append(attachment.Name);
    }
    return names;
}

// Zero scripts have a sentence of their own and don't go through the plural forms.
QString InspectViewModel::Scripts() const
{
    const Localizer &texts = Localizer::Current();
    return HasScripts() ? texts.Plural(QStringLiteral("pdf.inspect.scripts"), m_report.JavaScripts)
                        : texts.Get(QStringLiteral("pdf.inspect.scripts.none"));
}

// Repeats what the document claims about itself; no conformance is tested here.
QString InspectViewModel::PdfA() const
{
    const Localizer &texts = Localizer::Current();
    return m_report.PdfAClaim.isEmpty() ? texts.Get(QStringLiteral("pdf.inspect.pdfa.none"))
                                        : texts.Format(QStringLiteral("pdf.inspect.pdfa.claim"), {m_report.PdfAClaim});
}

// Empty when every page was scanned, and HasScannedNote relies on that. With 50 of 200 pages
// scanned, the note is given the 50.
QString InspectViewModel::ScannedNote() const
{
    return m_report.ScannedPages < m_report.Pages
        ? Localizer::Current().Format(QStringLiteral("pdf.inspect.partial"), {m_report.ScannedPages})
        : QString();
}

QVariantList InspectViewModel::FactsList() const
{
    return ToList(m_facts);
}

QVariantList InspectViewModel::ChecksList() const
{
    return ToList(m_checks);
}

QVariantList InspectViewModel::FontsList() const
{
    return ToList(m_fonts);
}

// The early return keeps the signal to real changes. The commands can't see m_isWorking change by
// themselves, so each one is told to ask its predicate again.
void InspectViewModel::SetIsWorking(bool value)
{
    if (m_isWorking == value) {
        return;
    }
    // Set before the signal and the command updates, because both make their receivers read the
    // new value.
    m_isWorking = value;
    Q_EMIT IsWorkingChanged();
    for (quorin::ui::AsyncRelayCommand *command :
        {m_checkStructureCommand, m_repairCommand, m_extractImagesCommand, m_extractAttachmentsCommand}) {
        command->RaiseCanExecuteChanged();
    }
}

// The action is taken by value so that the coroutine frame owns it: a lambda coroutine reads its
// captures from the function object, which must outlive the wait. Nothing here refuses a second
// run; the commands' predicates keep the actions apart.
QCoro::Task<> InspectViewModel::RunAsync(std::function<QCoro::Task<>()> action)
{
    // The model may be destroyed while the action is awaited, so the guard below reaches it only
    // through this pointer.
    QPointer self(this);
    SetIsWorking(true);
    // A scope guard also runs when the action throws, which a plain call after the await would
    // not.
    const auto idle = qScopeGuard([self] {
        if (self) {
            self->SetIsWorking(false);
        }
    });
    co_await action();
}

QCoro::Task<> InspectViewModel::ExtractImagesAsync()
{
    // The const member is copied into RunAsync's parameter, so a running action has its own copy.
    return RunAsync(m_extractImages);
}

QCoro::Task<> InspectViewModel::ExtractAttachmentsAsync()
{
    return RunAsync(m_extractAttachments);
}

QCoro::Task<> InspectViewModel::RepairAsync()
{
    return RunAsync(m_repair);
}

QCoro::Task<> InspectViewModel::CheckStructureAsync()
{
    // Wraps the check, which returns a value, into the plain action that RunAsync takes.
    return RunAsync([this]() -> QCoro::Task<> {
        // Taken before the wait and tested after it, since the model may be gone when the check
        // returns.
        QPointer self(this);
        const std::optional<quorin::pdfengine::PdfStructureCheck> check = co_await m_check();
        // No result: the check reported its failure itself, and the last result stands.
        if (self && check) {
            ShowStructure(*check);
        }
    });
}

void InspectViewModel::ShowStructure(const quorin::pdfengine::PdfStructureCheck &check)
{
    const Localizer &texts = Localizer::Current();
    m_structureSound = check.Status == PdfStructureStatus::Sound;
    // Repair is offered for every result but Sound, including the one that gets the damaged text.
    m_canRepair = !m_structureSound;
    if (m_structureSound) {
        m_structureText = texts.Get(QStringLiteral("pdf.inspect.structure.sound"));
    } else {
        const QString key = check.Status == PdfStructureStatus::Repairable
            ? QStringLiteral("pdf.inspect.structure.repairable")
            : QStringLiteral("pdf.inspect.structure.damaged");
        // The plural takes the full number of problems while only the first MaxProblemLines are
        // quoted: 8 problems give a first line for 8 and five lines below it.
        m_structureText = texts.Plural(key, check.Problems.size()) + QStringLiteral("\r\n")
            + check.Problems.mid(0, MaxProblemLines).join(QStringLiteral("\r\n"));
    }
    // Sent after all three fields are set, so that a binding never sees the new text with the old
    // flags.
    Q_EMIT StructureChanged();
}

// Only asks for the window to close; a running action isn't cancelled.
void InspectViewModel::Close()
{
    Q_EMIT closeRequested();
}

} // namespace lumivelle::conversion
