#include "engine/ocr/TesseractOcr.h"

#include "engine/PdfException.h"
#include "platform/core/Errors.h"
#include "tests/ocr/OcrTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::ocr;
using vellix::testing::AwaitInTest;
using vellix::testing::ScopedEnvironment;
using vellix::testing::WriteFakeTesseract;

namespace {

void Touch(const QString &path, const QByteArray &content = "data", bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    if (executable) {
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

template<typename Work>
QString PdfMessage(Work work)
{
    try {
        work();
    } catch (const PdfException &error) {
        return error.Message();
    }
    return QStringLiteral("(no error)");
}

class TesseractOcrTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    void TearDown() override { TesseractOcr::SetPageTimeout(std::chrono::seconds(180)); }

    [[nodiscard]] QString Path(const QString &relative) const { return m_dir.filePath(relative); }

    // Recognises an empty picture with a program; the result or the PdfException's message.
    OcrPageResult Recognize(const QString &program, int page = 0, std::stop_token stop = {})
    {
        const OcrOptions options({QStringLiteral("eng")}, 300, 3);
        return AwaitInTest(TesseractOcr::RecognizeAsync(
            program, Path(QStringLiteral("models")), page, QByteArray("png"), options, stop));
    }

    QTemporaryDir m_dir;
    ScopedEnvironment m_noPrefix {"TESSDATA_PREFIX", std::nullopt};
};

TEST_F(TesseractOcrTest, LocateFollowsTheSearchOrder)
{
    const QString saved = WriteFakeTesseract(Path(QStringLiteral("saved")), QStringLiteral("exit 0"));
    const QString fromVariable = WriteFakeTesseract(Path(QStringLiteral("variable")), QStringLiteral("exit 0"));
    const QString quoted = WriteFakeTesseract(Path(QStringLiteral("on path")), QStringLiteral("exit 0"));
    Touch(Path(QStringLiteral("plain/tesseract"))); // not executable
    Touch(Path(QStringLiteral("other/ocr")), "#!/bin/sh\n", true); // wrongly named
    Touch(Path(QStringLiteral("upper/Tesseract")), "#!/bin/sh\n", true); // names are case-sensitive

    struct Case {
        const char *Name;
        QString Given;
        std::optional<QString> Variable;
        QString PathVariable;
        QString Expected;
    };
    const QString quotedEntry = u'"' + Path(QStringLiteral("on path")) + u'"';
    const Case cases[] = {
        {"GivenFolder", Path(QStringLiteral("saved")), fromVariable, quotedEntry, saved},
        {"GivenFile", saved, fromVariable, quotedEntry, saved},
        {"WrongNameFallsThrough", Path(QStringLiteral("other/ocr")), fromVariable, quotedEntry, fromVariable},
        {"UpperCaseNameFallsThrough", Path(QStringLiteral("upper/Tesseract")), fromVariable, quotedEntry, fromVariable},
        {"VariableNamesAFolder", QString(), Path(QStringLiteral("variable")), quotedEntry, fromVariable},
        {"QuotedPathEntry", QStringLiteral("  "), std::nullopt,
            QStringLiteral("::") + Path(QStringLiteral("plain")) + u':' + quotedEntry, quoted},
        {"SystemFolderLast", QString(), QString(), Path(QStringLiteral("plain")), QStringLiteral("/usr/bin/tesseract")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const ScopedEnvironment variable("QUORIN_TESSERACT", c.Variable);
        const ScopedEnvironment path("PATH", c.PathVariable);
        EXPECT_EQ(TesseractOcr::Locate(c.Given).value_or(QStringLiteral("(none)")), c.Expected);
    }
}

TEST_F(TesseractOcrTest, ListsEachInstalledLanguageOnceAndSorted)
{
    const QString app = Path(QStringLiteral("app"));
    for (const char *name : {"deu.traineddata", "eng.traineddata", "notes.txt"}) {
        Touch(QDir(app).filePath(QString::fromLatin1(name)));
    }
    const QString program = WriteFakeTesseract(Path(QStringLiteral("install/bin")), QStringLiteral("exit 0"));
    for (const char *name : {"eng.traineddata", "fra.traineddata", "osd.traineddata", "equ.traineddata",
             "ENG.traineddata", "x.traineddata", "ita.TRAINEDDATA"}) {
        Touch(Path(QStringLiteral("install/share/tessdata/")) + QString::fromLatin1(name));
    }

    const QStringList folders = TesseractOcr::InstalledModelFolders(program);
    ASSERT_FALSE(folders.isEmpty());
    EXPECT_EQ(folders.front(), Path(QStringLiteral("install/share/tessdata")));
    EXPECT_EQ(TesseractOcr::AvailableLanguages(program, app),
        (QStringList {QStringLiteral("deu"), QStringLiteral("eng"), QStringLiteral("fra")}));
    EXPECT_EQ(TesseractOcr::AvailableLanguages(std::nullopt, app),
        (QStringList {QStringLiteral("deu"), QStringLiteral("eng")}));
    EXPECT_TRUE(TesseractOcr::AvailableLanguages(std::nullopt, Path(QStringLiteral("missing"))).isEmpty());
}

TEST_F(TesseractOcrTest, AddsOnlyFilesNamedLikeALanguage)
{
    const QString app = Path(QStringLiteral("app"));
    Touch(Path(QStringLiteral("downloads/deu.TRAINEDDATA")), "german model");
    EXPECT_EQ(
        TesseractOcr::AddLanguageFile(Path(QStringLiteral("downloads/deu.TRAINEDDATA")), app), QStringLiteral("deu"));
    EXPECT_EQ(ReadAll(QDir(app).filePath(QStringLiteral("deu.traineddata"))), QByteArray("german model"));
    EXPECT_EQ(QFileInfo(app).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

    for (const char *name : {"deu.traineddata.zip", "x.traineddata", "-l.traineddata", "Deu.traineddata"}) {
        SCOPED_TRACE(name);
        Touch(Path(QStringLiteral("downloads/")) + QString::fromLatin1(name));
        EXPECT_EQ(PdfMessage([&] {
            (void)TesseractOcr::AddLanguageFile(Path(QStringLiteral("downloads/")) + QString::fromLatin1(name), app);
        }),
            QStringLiteral("Choose a Tesseract language file (for example deu.traineddata)."));
    }
    EXPECT_THROW((void)TesseractOcr::AddLanguageFile(Path(QStringLiteral("downloads/fra.traineddata")), app),
        quorin::core::FileNotFoundException);
}

TEST_F(TesseractOcrTest, PreparesModelsFromTheInstallationAndNamesTheFirstMissingLanguage)
{
    const QString app = Path(QStringLiteral("app"));
    const QString program = WriteFakeTesseract(Path(QStringLiteral("install/bin")), QStringLiteral("exit 0"));
    Touch(Path(QStringLiteral("install/bin/tessdata/qaa.traineddata")), "model qaa");

    EXPECT_EQ(PdfMessage([&] {
        TesseractOcr::PrepareModels(program, app, {QStringLiteral("qaa"), QStringLiteral("qab")});
    }),
        QStringLiteral("The language \"qab\" is not installed."));
    EXPECT_EQ(ReadAll(QDir(app).filePath(QStringLiteral("qaa.traineddata"))), QByteArray("model qaa"));

    EXPECT_EQ(PdfMessage([&] {
        TesseractOcr::PrepareModels(program, Path(QStringLiteral("other")), {QStringLiteral("--psm")});
    }),
        QStringLiteral("Choose at least one language."));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("other"))));

    // The real installation supplies the English model and the font; a second run copies nothing.
    TesseractOcr::PrepareModels(program, app, {QStringLiteral("qaa"), QStringLiteral("eng")});
    EXPECT_TRUE(QFileInfo(QDir(app).filePath(QStringLiteral("eng.traineddata"))).size() > 0);
    EXPECT_TRUE(QFileInfo(QDir(app).filePath(QStringLiteral("pdf.ttf"))).size() > 0);
    Touch(Path(QStringLiteral("install/bin/tessdata/qaa.traineddata")), "changed");
    TesseractOcr::PrepareModels(program, app, {QStringLiteral("qaa")});
    EXPECT_EQ(ReadAll(QDir(app).filePath(QStringLiteral("qaa.traineddata"))), QByteArray("model qaa"));
}

TEST_F(TesseractOcrTest, ReadsConfidenceAndTheLastErrorLine)
{
    const QStringList tsv {
        QStringLiteral("level\tpage_num\tblock_num\tpar_num\tline_num\tword_num\tleft\ttop\twidth\theight\tconf\ttext"),
        QStringLiteral("4\t1\t1\t1\t1\t0\t0\t0\t9\t9\t50\tline"),
        QStringLiteral("5\t1\t1\t1\t1\t1\t0\t0\t9\t9\t96.5\tHello"),
        QStringLiteral("5\t1\t1\t1\t1\t2\t0\t0\t9\t9\t 9e1 \tworld"),
        QStringLiteral("5\t1\t1\t1\t1\t3\t0\t0\t9\t9\t-1\t "),
        QStringLiteral("5\t1\t1\t1\t1\t4\t0\t0\t9\t9\tnan\tx"),
        QStringLiteral("5\t1\t1\t1\t1\t5\t0\t0\t9\t9\t70"),
        QString(),
    };
    EXPECT_EQ(TesseractOcr::Confidence(tsv), (std::pair<double, int> {93.25, 2}));
    EXPECT_EQ(TesseractOcr::Confidence({tsv.front()}), (std::pair<double, int> {0, 0}));

    EXPECT_EQ(TesseractOcr::Last(QStringLiteral("first\n  second  \n\n")), QStringLiteral("second"));
    EXPECT_EQ(TesseractOcr::Last(QStringLiteral(" \n ")), QStringLiteral(" \n "));
}

TEST_F(TesseractOcrTest, PassesTheFixedArgumentsWithoutAShell)
{
    const QStringList expected {QStringLiteral("/w/page.png"), QStringLiteral("/w/out"),
        QStringLiteral("--tessdata-dir"), QStringLiteral("/models; rm -rf x"), QStringLiteral("-l"),
        QStringLiteral("eng+chi_sim"), QStringLiteral("--dpi"), QStringLiteral("300"), QStringLiteral("--psm"),
        QStringLiteral("3"), QStringLiteral("-c"), QStringLiteral("textonly_pdf=1"), QStringLiteral("-c"),
        QStringLiteral("tessedit_create_pdf=1"), QStringLiteral("-c"), QStringLiteral("tessedit_create_txt=1"),
        QStringLiteral("-c"), QStringLiteral("tessedit_create_tsv=1")};
    const OcrOptions options({QStringLiteral("eng"), QStringLiteral("chi_sim")}, 300, 3);
    const QStringList arguments = TesseractOcr::Arguments(
        QStringLiteral("/w/page.png"), QStringLiteral("/w/out"), QStringLiteral("/models; rm -rf x"), options);
    EXPECT_EQ(arguments, expected);
    EXPECT_EQ(arguments.size(), 18);
}

TEST_F(TesseractOcrTest, MakesAnOpaqueGreyPicture)
{
    // Two pixels: opaque black, and fully transparent (which must read as paper, not ink).
    const QByteArray bgra("\x00\x00\x00\xff\x00\x00\x00\x00", 8);
    const std::optional<QImage> image = QImage::fromData(TesseractOcr::ToPng(bgra, 2, 1), "PNG");
    ASSERT_TRUE(image && !image->isNull());
    EXPECT_EQ(image->format(), QImage::Format_Grayscale8);
    EXPECT_EQ(image->size(), QSize(2, 1));
    EXPECT_EQ(qGray(image->pixel(0, 0)), 0);
    EXPECT_EQ(qGray(image->pixel(1, 0)), 255);
    // Fewer bytes than the picture holds: the rest is paper.
    const QImage partial = QImage::fromData(TesseractOcr::ToPng(bgra.left(4), 3, 1), "PNG");
    EXPECT_EQ(qGray(partial.pixel(0, 0)), 0);
    EXPECT_EQ(qGray(partial.pixel(2, 0)), 255);
}

TEST_F(TesseractOcrTest, ReadsTheOutputsOfARunInAPrivateFolder)
{
    const QString log = Path(QStringLiteral("run.log"));
    const ScopedEnvironment logVariable("FAKE_TESSERACT_LOG", log);
    const ScopedEnvironment prefix("TESSDATA_PREFIX", QStringLiteral("/elsewhere"));
    const QString program = WriteFakeTesseract(Path(QStringLiteral("bin")), QStringLiteral(R"(
{ echo "$PWD"; stat -c %a "$PWD"; echo "omp=$OMP_THREAD_LIMIT prefix=${TESSDATA_PREFIX-unset}"; echo "$@"; cat "$1"; echo; } > "$FAKE_TESSERACT_LOG"
printf '%%PDF-1.4 layer' > "$2.pdf"
printf 'Hello world\n\f  \n' > "$2.txt"
printf 'header\n5\t1\t1\t1\t1\t1\t0\t0\t9\t9\t90\tHello\r\n5\t1\t1\t1\t1\t2\t0\t0\t9\t9\t80\tworld\r\n' > "$2.tsv"
echo "a warning" >&2)"));

    const OcrPageResult result = Recognize(program, 4);
    EXPECT_EQ(result, (OcrPageResult {4, QByteArray("%PDF-1.4 layer"), QStringLiteral("Hello world"), 85, 2}));

    const QStringList lines = QString::fromUtf8(ReadAll(log)).split(u'\n');
    ASSERT_GE(lines.size(), 5);
    const QString folder = lines[0];
    EXPECT_TRUE(QFileInfo(folder).fileName().startsWith(QStringLiteral("quorin-ocr-"))) << folder.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder)) << "the work folder was left behind";
    EXPECT_EQ(lines[1], QStringLiteral("700"));
    EXPECT_EQ(lines[2], QStringLiteral("omp=1 prefix=unset"));
    EXPECT_TRUE(
        lines[3].startsWith(folder + QStringLiteral("/page.png ") + folder + QStringLiteral("/out --tessdata-dir ")));
    EXPECT_EQ(lines[4], QStringLiteral("png"));
}

TEST_F(TesseractOcrTest, ReportsFailuresWithTheLastErrorLine)
{
    struct Case {
        const char *Name;
        QString Body;
        QString Expected;
    };
    const Case cases[] = {
        {"ExitCodeWithErrors",
            QStringLiteral("echo 'Error opening data file' >&2\necho '  Failed loading language eng  ' >&2\nexit 1"),
            QStringLiteral("Tesseract could not read page 3: Failed loading language eng")},
        {"ExitCodeSilent", QStringLiteral("exit 1"), QStringLiteral("Tesseract could not read page 3.")},
        {"NoLayerWritten", QStringLiteral("echo 'no pdf' >&2\nexit 0"),
            QStringLiteral("Tesseract could not read page 3: no pdf")},
        {"KilledBySignal", QStringLiteral("printf x > \"$2.pdf\"\nkill -9 $$"),
            QStringLiteral("Tesseract could not read page 3.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString program = WriteFakeTesseract(Path(QString::fromLatin1(c.Name)), c.Body);
        EXPECT_EQ(PdfMessage([&] { (void)Recognize(program, 2); }), c.Expected);
    }
    EXPECT_EQ(PdfMessage([&] { (void)Recognize(Path(QStringLiteral("missing/tesseract"))); }),
        QStringLiteral("Tesseract could not be started."));
    EXPECT_EQ(PdfMessage([&] {
        (void)AwaitInTest(TesseractOcr::RecognizeAsync(
            QStringLiteral("/usr/bin/tesseract"), Path(QStringLiteral("m")), 0, QByteArray(), OcrOptions({}, 300, 3)));
    }),
        QStringLiteral("Choose at least one language."));
}

// A fake Tesseract that starts a child, notes where it works and both process ids, and hangs.
QString WriteHangingTesseract(const QString &folder)
{
    return WriteFakeTesseract(folder, QStringLiteral(R"(
sleep 600 &
echo "$PWD $$ $!" > "$FAKE_TESSERACT_LOG"
wait)"));
}

class StoppedRunTest : public TesseractOcrTest
{
protected:
    // Runs a hanging Tesseract until it is stopped; checks that its processes and folder are gone.
    void ExpectNothingLeft()
    {
        const QStringList lines = vellix::testing::FileLines(m_log);
        ASSERT_EQ(lines.size(), 1);
        const QStringList noted = lines.front().split(u' ');
        ASSERT_EQ(noted.size(), 3);
        EXPECT_FALSE(QFileInfo::exists(noted[0]));
        EXPECT_TRUE(vellix::testing::ProcessEnds(noted[1].toLongLong()));
        EXPECT_TRUE(vellix::testing::ProcessEnds(noted[2].toLongLong())) << "the child of the run still runs";
    }

    QString m_log = Path(QStringLiteral("hang.log"));
    ScopedEnvironment m_logVariable {"FAKE_TESSERACT_LOG", m_log};
};

TEST_F(StoppedRunTest, ATimeOutKillsTheWholeRun)
{
    // Long enough for the fake to note its processes first, even on a slow machine.
    TesseractOcr::SetPageTimeout(std::chrono::milliseconds(1500));
    const QString program = WriteHangingTesseract(Path(QStringLiteral("hang")));
    try {
        (void)Recognize(program, 6);
        ADD_FAILURE() << "no time-out";
    } catch (const PdfException &error) {
        EXPECT_EQ(error.Error(), PdfError::TooLarge);
        EXPECT_EQ(error.Message(), QStringLiteral("Recognizing page 7 took too long."));
    }
    ExpectNothingLeft();
}

TEST_F(StoppedRunTest, CancellingKillsTheWholeRun)
{
    const QString program = WriteHangingTesseract(Path(QStringLiteral("hang")));
    std::stop_source stop;
    const auto stopper
        = vellix::testing::StopWhen(stop, [this] { return !vellix::testing::FileLines(m_log).isEmpty(); });
    EXPECT_THROW((void)Recognize(program, 0, stop.get_token()), quorin::core::OperationCanceledException);
    ExpectNothingLeft();
}

} // namespace
