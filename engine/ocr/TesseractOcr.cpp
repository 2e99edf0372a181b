/*
 * Finds the Tesseract program and its model files, and converts what goes into a page run and what
 * comes out of it. Locate walks the list from Candidates, and the path it finds tells
 * InstalledModelFolders where that installation may keep its models. AvailableLanguages lists
 * those folders together with the application's own folder, while PrepareModels copies from them
 * into it. Language codes are checked against one pattern before they become a file name to copy
 * or a program argument. ToPng and Arguments prepare a run; Last and Confidence read its output.
 */
#include "engine/ocr/TesseractOcr.h"

#include "engine/PdfException.h"
#include "engine/ocr/OcrFiles_p.h"
#include "platform/core/AppPaths.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace quorin::pdfengine::ocr::TesseractOcr {

namespace {

// In milliseconds, three minutes by default. Atomic, so it can be set and read from different
// threads without a lock.
std::atomic<qint64> pageTimeoutMs {180'000};

// Both match the language code pattern, but they hold orientation and script detection and
// equation data, not a language. Only the listing leaves them out; IsLanguageCode accepts them.
const QStringList NeverListed {QStringLiteral("osd"), QStringLiteral("equ")};

// Shared by PrepareModels, for an invalid code, and by Arguments, for an empty list or an invalid
// code.
PdfException NoLanguage()
{
    return PdfException(PdfError::Unknown, QStringLiteral("Choose at least one language."));
}

// The folders a Linux installation keeps its model files in, besides those beside the program.
const QStringList SystemModelFolders {
    QStringLiteral("/usr/share/tesseract-ocr/5/tessdata"),
    QStringLiteral("/usr/share/tessdata"),
};

// Where a program installed system-wide or for the user alone lives, after the search path.
QStringList SystemProgramFolders()
{
    return {
        QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/bin"), QDir::homePath() + QStringLiteral("/.local/bin")};
}

// Removes all quotes at both ends and keeps those inside. An entry made only of quotes becomes
// empty, which Accept then rejects.
QString Unquoted(QString entry)
{
    if (entry.startsWith(u'"') || entry.endsWith(u'"')) {
        while (entry.startsWith(u'"')) {
            entry.remove(0, 1);
        }
        while (entry.endsWith(u'"')) {
            entry.chop(1);
        }
    }
    return entry;
}

// Turns one candidate into the full path of a runnable program, or nothing. A folder stands for
// the file named ExeName directly inside it; a file must bear exactly that name itself.
std::optional<QString> Accept(const QString &candidate)
{
    // Unset variables and an omitted argument arrive here as empty strings, so they are passed
    // over without a check in Candidates.
    if (candidate.trimmed().isEmpty()) {
        return std::nullopt;
    }
    QFileInfo info(candidate);
    if (info.isDir()) {
        info.setFile(QDir(candidate).filePath(ExeName));
    }
    // Names are case-sensitive here, and a file that cannot be run must not hide one further on.
    if (info.fileName() != ExeName || !info.isFile() || !info.isExecutable()) {
        return std::nullopt;
    }
    return info.absoluteFilePath();
}

// The model file names of one folder (top level only) that are language codes worth listing.
QStringList LanguagesIn(const QString &folder)
{
    QStringList codes;
    // A folder that does not exist gives an empty list, so callers need not check first.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Readable);
    for (const QString &name : names) {
        if (!name.endsWith(LanguageSuffix)) {
            continue;
        }
        // "chi_sim.traineddata" gives "chi_sim" and is listed; "Latin.traineddata" gives "Latin",
        // which the pattern refuses for its capital.
        const QString code = name.chopped(LanguageSuffix.size());
        if (IsLanguageCode(code) && !NeverListed.contains(code)) {
            codes.push_back(code);
        }
    }
    return codes;
}

} // namespace

std::chrono::milliseconds PageTimeout()
{
    return std::chrono::milliseconds(pageTimeoutMs.load());
}

void SetPageTimeout(std::chrono::milliseconds timeout)
{
    pageTimeoutMs.store(timeout.count());
}

const QRegularExpression &LanguageCode()
{
    // One lower-case letter and 1 to 30 further characters, so a code has 2 to 31. Built on the
    // first call and shared afterwards.
    static const QRegularExpression pattern(QStringLiteral("^[a-z][a-z0-9_]{1,30}$"));
    return pattern;
}

bool IsLanguageCode(const QString &code)
{
    // '$' would also match before a final line feed.
    return !code.endsWith(u'\n') && LanguageCode().match(code).hasMatch();
}

bool IsLanguageList(const QStringList &codes)
{
    // all_of is true for an empty list, so emptiness needs its own test.
    return !codes.isEmpty() && std::all_of(codes.begin(), codes.end(), IsLanguageCode);
}

// The order is the precedence, as Locate takes the first candidate that Accept approves. Entries
// may be empty, repeated or missing on disk.
QStringList Candidates(const QString &pathOrFolder)
{
    QStringList candidates {pathOrFolder, qEnvironmentVariable(qPrintable(ProgramVariable))};
    // applicationDirPath needs an application object, so this place is left out while none exists.
    if (QCoreApplication::instance() != nullptr) {
        candidates.push_back(QCoreApplication::applicationDirPath() + QStringLiteral("/tesseract"));
    }
    // Empty parts, as in "/a::/b", are dropped and so do not stand for the current folder.
    const QStringList path = qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts);
    for (const QString &entry : path) {
        candidates.push_back(Unquoted(entry));
    }
    candidates.append(SystemProgramFolders());
    return candidates;
}

std::optional<QString> Locate(const QString &pathOrFolder)
{
    const QStringList candidates = Candidates(pathOrFolder);
    for (const QString &candidate : candidates) {
        if (std::optional<QString> found = Accept(candidate)) {
            return found;
        }
    }
    return std::nullopt;
}

QStringList InstalledModelFolders(const QString &program)
{
    // The environment variable comes first, so its folder wins over those around the program when
    // both hold a file.
    QStringList candidates {qEnvironmentVariable(qPrintable(ModelVariable))};
    // Without a program path, only the variable and the system folders are tried.
    const QString folder = program.isEmpty() ? QString() : QFileInfo(program).absolutePath();
    if (!folder.isEmpty()) {
        // For /opt/t/bin/tesseract these are /opt/t/bin/tessdata, /opt/t/share/tessdata and
        // /opt/share/tessdata.
        candidates << folder + QStringLiteral("/tessdata") << folder + QStringLiteral("/../share/tessdata")
                   << folder + QStringLiteral("/../../share/tessdata");
    }
    candidates.append(SystemModelFolders);
    QStringList folders;
    for (const QString &candidate : candidates) {
        if (candidate.isEmpty() || !QFileInfo(candidate).isDir()) {
            continue;
        }
        // Cleaning resolves ".." in the text of the path, so /usr/bin/../share/tessdata and the
        // system folder /usr/share/tessdata are recognised as the same and kept once. Symbolic
        // links are not followed.
        const QString full = QDir::cleanPath(QFileInfo(candidate).absoluteFilePath());
        if (!folders.contains(full)) {
            folders.push_back(full);
        }
    }
    return folders;
}

QStringList AvailableLanguages(const std::optional<QString> &program, const QString &appModelFolder)
{
    QStringList folders {appModelFolder};
    if (program) {
        folders.append(InstalledModelFolders(*program));
    }
    QStringList codes;
    for (const QString &folder : folders) {
        codes.append(LanguagesIn(folder));
    }
    // unique removes only neighbouring repeats, so the sort must come first. A language present in
    // both the application's folder and the installation is then listed once.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

QString AddLanguageFile(const QString &source, const QString &appModelFolder)
{
    const QString name = QFileInfo(source).fileName();
    // chopped must not be asked for more characters than the name has, and the suffix is tested
    // only afterwards, hence the minimum.
    const QString code = name.chopped(std::min(name.size(), LanguageSuffix.size()));
    // The suffix may be in any case but the code may not: "deu.TRAINEDDATA" is accepted,
    // "DEU.traineddata" is refused.
    if (!name.endsWith(LanguageSuffix, Qt::CaseInsensitive) || !IsLanguageCode(code)) {
        throw PdfException(
            PdfError::InvalidFormat, QStringLiteral("Choose a Tesseract language file (for example deu.traineddata)."));
    }
    core::CreatePrivateFolder(appModelFolder);
    // The name is rebuilt with the lower-case suffix, because LanguagesIn and PrepareModels look
    // for exactly that spelling.
    CopyReplacing(source, QDir(appModelFolder).filePath(code + LanguageSuffix));
    return code;
}

void PrepareModels(const QString &program, const QString &appModelFolder, const QStringList &codes)
{
    // An empty list passes, and then only the font is prepared; Arguments is where an empty list
    // is refused.
    if (!std::all_of(codes.begin(), codes.end(), IsLanguageCode)) {
        throw NoLanguage();
    }
    core::CreatePrivateFolder(appModelFolder);
    const QStringList installed = InstalledModelFolders(program);
    QStringList needed;
    for (const QString &code : codes) {
        needed.push_back(code + LanguageSuffix);
    }
    // The font comes last, so a missing language is reported before a missing font.
    needed.push_back(PdfFontFile);
    const QDir target(appModelFolder);
    for (const QString &name : needed) {
        // A file already in the folder is kept as it is. One added through AddLanguageFile
        // therefore takes precedence over the installation's, and later runs need not copy again.
        if (QFileInfo(target.filePath(name)).isFile()) {
            continue;
        }
        // The folders are in search order, so the first one that holds the file supplies it.
        const auto from = std::find_if(installed.begin(), installed.end(),
            [&name](const QString &folder) { return QFileInfo(QDir(folder).filePath(name)).isFile(); });
        if (from == installed.end()) {
            throw PdfException(PdfError::FileNotFound,
                name == PdfFontFile
                    ? QStringLiteral("The Tesseract installation has no pdf.ttf (needed for searchable PDFs).")
                    : QStringLiteral("The language \"%1\" is not installed.").arg(name.chopped(LanguageSuffix.size())));
        }
        // The replacement in one step matters for the isFile check above: a half-copied model left
        // under its final name would count as present at the next call.
        CopyReplacing(QDir(*from).filePath(name), target.filePath(name));
    }
}

QByteArray ToPng(const QByteArray &bgra, int width, int height)
{
    QImage colour(width, height, QImage::Format_ARGB32_Premultiplied);
    // If bgra is shorter than the picture, the pixels it does not cover stay transparent and end
    // up white.
    colour.fill(Qt::transparent);
    // The smaller of the two sizes bounds the copy, so it neither reads past bgra nor writes past
    // the image. Rows are taken as packed, four bytes to a pixel, which matches the layout of this
    // image format.
    const qsizetype bytes = std::min<qsizetype>(bgra.size(), colour.sizeInBytes());
    if (bytes > 0) {
        std::memcpy(colour.bits(), bgra.constData(), static_cast<size_t>(bytes));
    }
    // Paper is white: anything transparent reads as background, never as ink.
    QImage grey(width, height, QImage::Format_Grayscale8);
    grey.fill(Qt::white);
    {
        // The inner scope ends the painter before the picture is encoded.
        QPainter painter(&grey);
        painter.drawImage(0, 0, colour);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(grey)) {
        throw core::IOException(QStringLiteral("Could not encode the page picture: %1").arg(writer.errorString()));
    }
    return png;
}

QStringList Arguments(
    const QString &pngPath, const QString &outBase, const QString &modelFolder, const OcrOptions &options)
{
    // Checked here because the codes become part of the command line, and an empty list would
    // leave "-l" without a value.
    if (!IsLanguageList(options.Languages)) {
        throw NoLanguage();
    }
    const QString config = QStringLiteral("-c");
    // Languages are joined as Tesseract expects them, for example "deu+eng". textonly_pdf leaves
    // the page picture out of the PDF, and the three create settings make a PDF, a text file and a
    // TSV table, which Tesseract names by adding the extension to outBase.
    return {pngPath, outBase, QStringLiteral("--tessdata-dir"), modelFolder, QStringLiteral("-l"),
        options.Languages.join(u'+'), QStringLiteral("--dpi"), QString::number(options.Dpi), QStringLiteral("--psm"),
        QString::number(options.PageSegmentation), config, QStringLiteral("textonly_pdf=1"), config,
        QStringLiteral("tessedit_create_pdf=1"), config, QStringLiteral("tessedit_create_txt=1"), config,
        QStringLiteral("tessedit_create_tsv=1")};
}

QString Last(const QString &text)
{
    const QStringList lines = text.split(u'\n');
    // Searched from the end: "first\nsecond\n\n" gives "second".
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QString trimmed = line->trimmed();
        if (!trimmed.isEmpty()) {
            return trimmed;
        }
    }
    return text;
}

std::pair<double, int> Confidence(const QStringList &tsvLines)
{
    constexpr int columns = 12;
    constexpr int confidenceColumn = 10;
    constexpr int textColumn = 11;
    double sum = 0;
    int words = 0;
    // Starts at 1 to pass over the header line. An empty list or a lone header gives 0 and 0.
    for (qsizetype i = 1; i < tsvLines.size(); ++i) {
        const QStringList fields = tsvLines[i].split(u'\t');
        // Level 5 marks the word rows of the table; pages, blocks, paragraphs and lines have lower
        // levels. Testing the column count first keeps the index accesses in range on short or
        // blank lines.
        if (fields.size() < columns || fields[0] != QLatin1String("5") || fields[textColumn].trimmed().isEmpty()) {
            continue;
        }
        bool ok = false;
        const double confidence = fields[confidenceColumn].trimmed().toDouble(&ok);
        if (ok && std::isfinite(confidence) && confidence >= 0) {
            sum += confidence;
            ++words;
        }
    }
    return words == 0 ? std::pair<double, int> {0, 0} : std::pair<double, int> {sum / words, words};
}

} // namespace quorin::pdfengine::ocr::TesseractOcr
