#pragma once

#include "engine/native/Qpdf.h"
#include "engine/security/PdfProtection.h"
#include "platform/core/Json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QIODevice;

namespace quorin::pdfengine {

// How hard a compression works: Lossless only rewrites the structure, the others also re-encode
// pictures, each with a lower resolution and JPEG quality.
enum class PdfCompression : std::int32_t {
    Lossless = 0,
    Balanced = 1,
    Strong = 2,
    Smallest = 3,
};

enum class PdfStructureStatus : std::int32_t {
    Sound = 0,
    Repairable = 1,
    Damaged = 2,
};

// The verdict of a structure check and the lines of qpdf's report that matter (at most MaxProblems).
struct PdfStructureCheck {
    PdfStructureStatus Status = PdfStructureStatus::Sound;
    QStringList Problems;

    [[nodiscard]] bool operator==(const PdfStructureCheck &other) const = default;
};

} // namespace quorin::pdfengine

namespace quorin::pdfengine::PdfSecurity {

inline constexpr qsizetype MaxProblems = 200;

// Runs a qpdf job (arguments as on qpdf's command line, "qpdf" first) and accepts it when it succeeded,
// with or without warnings. Any other outcome is a PdfException: a wrong password is PasswordRequired
// with "The password is not correct.", any other message naming a password is PasswordRequired with
// qpdf's own text, everything else Unknown with qpdf's text (or "The document could not be written."
// when qpdf said nothing). qpdf is linked into the program, so it is always there.
void Run(const QStringList &arguments);

// Runs a job given as qpdf's job JSON and judges it as Run does.
void RunJob(const core::Json &job);

// Judges the outcome of a job that already ran, as Run does.
void Check(const native::QpdfResult &result);

// Run and RunJob for a job whose output file is native::Qpdf::SaveOutput: qpdf's output goes into output,
// every write checked. A write that fails stops the job and is thrown as an IOException with output's
// error text.
void RunInto(const QStringList &arguments, QIODevice &output);
void RunJobInto(const core::Json &job, QIODevice &output);

// The same, writing path through the atomic writer (an existing file is replaced): the file appears
// whole or not at all, and a full disk is reported as such.
void RunToFile(const QStringList &arguments, const QString &path);
void RunJobToFile(const core::Json &job, const QString &path);
// The same for any qpdf call that takes the save sink (run).
void RunCallToFile(const std::function<native::QpdfResult(const native::Qpdf::SaveSink &)> &run, const QString &path);

// --- Protection. Passwords go to qpdf only; they never appear in a message or the log.

// The qpdf job that encrypts input (opened with inputPassword when not empty) into output with
// AES-256. It is a job JSON rather than a command line because qpdf reads a password that starts
// with "-" on its command line as an option. Throws PdfException before anything is built when the
// protection cannot be honoured.
[[nodiscard]] core::Json ProtectJob(
    const QString &input, const QString &inputPassword, const QString &output, const PdfProtection &protection);
// Encrypts as ProtectJob says, its output written to output through the atomic writer. An input without a
// password is read from memory (native::Qpdf::EncryptAes256, the same encryption as the job's), one with a
// password by the job itself.
void Protect(
    const QString &input, const QString &inputPassword, const QString &output, const PdfProtection &protection);

// Writes an unencrypted copy, only for someone who opened the file with its permissions password.
// The copy is written beside output under a temporary name and moved into place when complete, so a
// failure never leaves a half-written output.
void RemoveProtection(const QString &input, const QString &password, const QString &output);

// --- Compression.

[[nodiscard]] int TargetDpi(PdfCompression level) noexcept;
[[nodiscard]] int JpegQuality(PdfCompression level) noexcept;

// A smaller copy of input at output; returns the output's size in bytes. The output and every
// intermediate copy are written through the atomic writer, so a failure leaves no output and no
// temporary file behind.
std::int64_t Compress(const QString &input, const QString &password, const QString &output, PdfCompression level,
    bool removeMetadata = false);
// The qpdf rewrite. Pictures are re-encoded at qpdf's own JPEG quality: the qpdf this app links has
// no option to choose it.
[[nodiscard]] QStringList CompressArguments(
    const QString &input, const QString &password, const QString &output, PdfCompression level);
// The qpdf rewrite and, when no password was needed, the picture merge; returns the output's size.
std::int64_t CompressWithQpdf(
    const QString &input, const QString &password, const QString &output, PdfCompression level, bool removeMetadata);
// Points every reference to a duplicate picture at one copy and replaces file atomically with the
// result; returns how many pictures were merged. A merge that fails on the way (a full disk among the
// causes) is abandoned (0) and file is untouched.
int MergeDuplicatePictures(const QString &file);
// The document rewritten without unreferenced objects (so removed content does not survive). An
// encrypted document is opened with password and stays encrypted as it was.
[[nodiscard]] QByteArray RemoveUnused(const QByteArray &pdf, const std::optional<QString> &password = std::nullopt);

// --- Structure check and repair.

// Never throws for what it finds; a damaged or unreadable file is Damaged. A file that opens only
// with a password and was checked without the right one is PdfException PasswordRequired, since it is
// not damaged at all.
[[nodiscard]] PdfStructureCheck CheckStructure(const QString &path, const QString &password = {});
[[nodiscard]] QStringList CheckArguments(const QString &path, const QString &password);
// The lines of a check's report worth showing, with the folder of path removed from them.
[[nodiscard]] QStringList StructureProblems(const QString &messages, const QString &path);
[[nodiscard]] PdfStructureStatus StructureStatus(int exitCode, const QStringList &problems) noexcept;

// Writes the repaired file to output through the atomic writer (RunToFile).
void Repair(const QString &input, const QString &password, const QString &output);
[[nodiscard]] QStringList RepairArguments(const QString &input, const QString &password, const QString &output);

} // namespace quorin::pdfengine::PdfSecurity
