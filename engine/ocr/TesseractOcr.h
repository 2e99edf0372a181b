#pragma once

#include "engine/ocr/OcrOptions.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>
#include <stop_token>
#include <utility>

namespace quorin::pdfengine::ocr {

// The binding to the external Tesseract program: finding it and its language files, and recognising one
// page per child process. It runs in the user-interface process; nothing here is kept between calls but
// the page time-out.
namespace TesseractOcr {

inline const QString ExeName = QStringLiteral("tesseract");
inline const QString ProgramVariable = QStringLiteral("QUORIN_TESSERACT");
inline const QString ModelVariable = QStringLiteral("TESSDATA_PREFIX");
inline const QString LanguageSuffix = QStringLiteral(".traineddata");
// The font Tesseract embeds in a text-only PDF.
inline const QString PdfFontFile = QStringLiteral("pdf.ttf");
// The prefix of the private folder each page run works in.
inline const QString WorkFolderPrefix = QStringLiteral("quorin-ocr");

// The longest time one page may take; a process-wide setting, read when a page run starts.
[[nodiscard]] std::chrono::milliseconds PageTimeout();
void SetPageTimeout(std::chrono::milliseconds timeout);

// "^[a-z][a-z0-9_]{1,30}$": a code that can be neither an option nor a path.
[[nodiscard]] const QRegularExpression &LanguageCode();
[[nodiscard]] bool IsLanguageCode(const QString &code);
// Whether codes is a list Tesseract may be given: not empty, every entry a language code.
[[nodiscard]] bool IsLanguageList(const QStringList &codes);

// The full path of the program: the given file or folder, QUORIN_TESSERACT, the "tesseract" folder
// beside this program, the folders of PATH, /usr/bin, /usr/local/bin and ~/.local/bin, the first that
// leads to an executable file named "tesseract". Nothing when none does; missing places are skipped.
[[nodiscard]] std::optional<QString> Locate(const QString &pathOrFolder = {});
// The places Locate tries, in order, before folders are looked into.
[[nodiscard]] QStringList Candidates(const QString &pathOrFolder);

// The existing model folders of the installation of program, full paths, each once, in search order.
[[nodiscard]] QStringList InstalledModelFolders(const QString &program);
// The installed language codes, sorted: the application's model folder first, then, when a program
// is given, its installation's folders. "osd", "equ" and names that are no language code are left out.
[[nodiscard]] QStringList AvailableLanguages(const std::optional<QString> &program, const QString &appModelFolder);
// Copies a language file the user picked into the application's model folder and answers its code.
// PdfException InvalidFormat when the file is not named like a language file.
QString AddLanguageFile(const QString &source, const QString &appModelFolder);
// Makes the application's model folder hold every language file of codes and pdf.ttf, copying what it
// lacks from the installation. PdfException FileNotFound names the first file the installation lacks
// (files copied before it stay); Unknown when a code is invalid, before anything is copied.
void PrepareModels(const QString &program, const QString &appModelFolder, const QStringList &codes);

// The page picture Tesseract reads: premultiplied BGRA rows flattened onto white, as 8-bit grey PNG.
[[nodiscard]] QByteArray ToPng(const QByteArray &bgra, int width, int height);

// Runs the program on one page in a private work folder that is removed afterwards. Cancelling kills
// the process and everything it started, then throws OperationCanceledException; running longer than
// PageTimeout does the same and throws PdfException TooLarge. Failures of Tesseract itself are
// PdfException Unknown with the last line it wrote to standard error.
[[nodiscard]] QCoro::Task<OcrPageResult> RecognizeAsync(
    QString program, QString modelFolder, int page, QByteArray png, OcrOptions options, std::stop_token stop = {});

// The argument vector of one run.
[[nodiscard]] QStringList Arguments(
    const QString &pngPath, const QString &outBase, const QString &modelFolder, const OcrOptions &options);

// The last non-blank line of text, trimmed; the text itself when it has none.
[[nodiscard]] QString Last(const QString &text);
// The mean confidence and the count of the words in Tesseract's TSV table (header line first).
[[nodiscard]] std::pair<double, int> Confidence(const QStringList &tsvLines);

} // namespace TesseractOcr

} // namespace quorin::pdfengine::ocr
