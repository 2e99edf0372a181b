#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>

namespace quorin::pdfengine {
struct PdfProtection;
}

namespace quorin::pdfengine::native {

// The outcome of one qpdf job: its exit code and everything it printed, trimmed.
struct QpdfResult {
    int Code = 0;
    QString Messages;
};

// Runs qpdf jobs inside this process through qpdf's job interface, from an argument list identical
// to qpdf's command line. Jobs are serialised by a lock of their own (never held together with the
// PDFium lock). A failing job is not an error here: callers judge the code.
namespace Qpdf {

inline constexpr int Success = 0;
inline constexpr int Errors = 2;
inline constexpr int Warnings = 3;

// Caps on what a job's output may cost: pieces are cut to PieceBytes, and nothing is kept once the
// text holds MessageLimit characters.
inline constexpr qsizetype PieceBytes = 16384;
inline constexpr qsizetype MessageLimit = 65536;

// The output file name that sends a job's output to its save sink instead of a file qpdf writes itself.
inline constexpr const char *SaveOutput = "-";

// Receives, piece by piece, the output of a job whose output file is SaveOutput. qpdf's own file writes
// do not report every failure (the final flush and the close go unchecked), so every file the app keeps
// is written through a sink into a checked writer. A sink keeps its own failure and tells the caller
// after the job: qpdf can only be stopped by throwing, which it may do inside a destructor (its
// pipelines write their last bytes when they go), and that would end the process.
using SaveSink = std::function<void(const char *data, std::size_t length)>;

// arguments is the whole command line, the program name ("qpdf") first; nothing is quoted or split.
[[nodiscard]] QpdfResult Run(const QStringList &arguments, const SaveSink &save = {});

// Runs a job described in qpdf's job JSON ({"inputFile": ..., "encrypt": {...}}). Values there are never
// read as options, so a password that starts with "-" stays a password.
[[nodiscard]] QpdfResult RunJson(const QByteArray &job, const SaveSink &save = {});

// Writes pdf (named description in messages), which must open without a password, encrypted with AES-256
// as protection says (the sixth revision of the standard security handler, the metadata encrypted too,
// accessibility always allowed; its owner password is written as it is, even when empty), and hands the
// whole result to save in one piece. Reading from memory spares the many small seeks and reads qpdf makes
// in a file. Runs under the job lock; the codes are a job's (Success, Warnings with a sound result, Errors
// with nothing saved).
[[nodiscard]] QpdfResult EncryptAes256(
    QByteArrayView pdf, const QByteArray &description, const PdfProtection &protection, const SaveSink &save);

// Appends one piece of qpdf output to the collected text under the caps above.
void AppendPiece(QString &collected, const char *data, size_t length);

} // namespace Qpdf

} // namespace quorin::pdfengine::native
