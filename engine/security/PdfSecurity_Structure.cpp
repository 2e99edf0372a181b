/*
 * Has qpdf check a document and turns its exit code and messages into a verdict with a short list
 * of problems; a second path has qpdf rewrite the document as a repair. CheckStructure builds the
 * arguments, runs the check and rules out a refused password first. It then filters the messages
 * into problems, and judges the exit code together with that filtered list. The filter and the
 * verdict work only on the values passed to them and do not run qpdf.
 */
#include "engine/security/PdfSecurity.h"

#include "engine/PdfException.h"

#include <QFileInfo>
#include <QSet>

namespace quorin::pdfengine::PdfSecurity {

namespace {

bool IsReportLine(const QString &line)
{
    // The broad match on "error" also catches the remark qpdf prints for a clean file, "No syntax
    // or stream encoding errors", so StructureProblems has to ask IsClosingRemark as well.
    return line.contains(QStringLiteral("WARNING"), Qt::CaseInsensitive)
        || line.contains(QStringLiteral("error"), Qt::CaseInsensitive);
}

// qpdf's closing remarks: on a clean file, and the summary after warnings, which repeats that there were
// some instead of naming another problem.
bool IsClosingRemark(const QString &line)
{
    return line.startsWith(QStringLiteral("No syntax or stream encoding errors"), Qt::CaseInsensitive)
        || line.startsWith(QStringLiteral("errors that qpdf cannot detect"), Qt::CaseInsensitive)
        || line.contains(QStringLiteral("operation succeeded with warnings"), Qt::CaseInsensitive);
}

bool IsPasswordRefusal(const native::QpdfResult &result)
{
    // The text alone is not enough: a run that ended with success or warnings did open the
    // document, whatever its messages say.
    return result.Code != native::Qpdf::Success && result.Code != native::Qpdf::Warnings
        && result.Messages.contains(QStringLiteral("invalid password"), Qt::CaseInsensitive);
}

} // namespace

QStringList CheckArguments(const QString &path, const QString &password)
{
    QStringList arguments {QStringLiteral("qpdf"), QStringLiteral("--check")};
    if (!password.isEmpty()) {
        arguments << QStringLiteral("--password=") + password;
    }
    arguments << path;
    return arguments;
}

QStringList StructureProblems(const QString &messages, const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    QStringList problems;
    QSet<QString> seen;
    for (const QString &piece : messages.split(QLatin1Char('\n'))) {
        QString line = piece.trimmed();
        if (line.isEmpty() || !IsReportLine(line) || IsClosingRemark(line)) {
            continue;
        }
        // The list never shows the folder the file lies in.
        if (!path.isEmpty()) {
            // Shortened before the duplicate test, so that seen compares lines as they will be
            // shown: "WARNING: /tmp/a/x.pdf: ..." becomes "WARNING: x.pdf: ...".
            line.replace(path, name, Qt::CaseInsensitive);
        }
        if (seen.contains(line)) {
            continue;
        }
        seen.insert(line);
        problems << line;
        // Only distinct, kept lines count towards the limit; skipped lines and repeats do not use
        // it up.
        if (problems.size() == MaxProblems) {
            break;
        }
    }
    return problems;
}

PdfStructureStatus StructureStatus(int exitCode, const QStringList &problems) noexcept
{
    switch (exitCode) {
    case native::Qpdf::Success:
        // A success code with a report line left after filtering still counts as Repairable.
        return problems.isEmpty() ? PdfStructureStatus::Sound : PdfStructureStatus::Repairable;
    case native::Qpdf::Warnings:
        return PdfStructureStatus::Repairable;
    // Other exit codes mean Damaged even when the list is empty, so a failure without a
    // recognisable message is not taken for a sound file.
    default:
        return PdfStructureStatus::Damaged;
    }
}

PdfStructureCheck CheckStructure(const QString &path, const QString &password)
{
    // A failing job is a finding here, not an error, so the result is judged by hand.
    const native::QpdfResult result = native::Qpdf::Run(CheckArguments(path, password));
    // A sound file that only needs its password is not damaged: the caller asks for the password.
    if (IsPasswordRefusal(result)) {
        throw PdfException(PdfError::PasswordRequired,
            password.isEmpty() ? QStringLiteral("The document is password protected: enter its password to check it.")
                               : QStringLiteral("The password is not correct."));
    }
    QStringList problems = StructureProblems(result.Messages, path);
    // Judged before the list is moved into the result.
    const PdfStructureStatus status = StructureStatus(result.Code, problems);
    return {.Status = status, .Problems = std::move(problems)};
}

QStringList RepairArguments(const QString &input, const QString &password, const QString &output)
{
    QStringList arguments {QStringLiteral("qpdf")};
    if (!password.isEmpty()) {
        arguments << QStringLiteral("--password=") + password;
    }
    arguments << input << QStringLiteral("--object-streams=generate") << QStringLiteral("--") << output;
    return arguments;
}

void Repair(const QString &input, const QString &password, const QString &output)
{
    // The arguments name qpdf's SaveOutput as the target; the real path goes to RunToFile alone.
    RunToFile(RepairArguments(input, password, QString::fromLatin1(native::Qpdf::SaveOutput)), output);
}

} // namespace quorin::pdfengine::PdfSecurity
