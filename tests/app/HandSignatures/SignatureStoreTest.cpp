/*
 * Checks how signatures are kept in a JSON file: what is written, what is accepted back, and what
 * happens to a file that cannot be read. Tests put bytes into a temporary folder or save through a
 * store, then usually load through a fresh store so that the result comes from disk. Damage to the
 * file as a whole sets it aside with a warning, whereas odd entries inside a well-formed array are
 * skipped one by one. The stores share one capturing logger, so a test can count the warnings of a
 * whole sequence.
 */
#include "app/HandSignatures/SignatureStore.h"

#include "app/HandSignatures/SignatureJson.h"
#include "platform/core/Errors.h"
#include "tests/platform/core/logging/CapturingLogger.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using lumivelle::signing::HandSignature;
using lumivelle::signing::SignatureStore;
using vellix::testing::AwaitInTest;
using vellix::testing::CapturingLogger;

namespace {

HandSignature Drawn(std::vector<std::vector<double>> strokes, quint32 color = HandSignature::BlueInk)
{
    HandSignature signature;
    signature.Strokes = std::move(strokes);
    signature.Width = HandSignature::PadWidth;
    signature.Height = HandSignature::PadHeight;
    signature.Color = color;
    return signature;
}

HandSignature Typed(const QString &name)
{
    HandSignature signature;
    signature.Kind = QString::fromLatin1(HandSignature::TypeKind);
    signature.Text = name;
    return signature;
}

QByteArray PngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(qRgba(20, 40, 160, 255));
    return vellix::testing::PngBytes(image);
}

class SignatureStoreTest : public ::testing::Test
{
protected:
    // The stores are given the pdf folder, not this path; the file name here has to match the one
    // the store uses inside it.
    [[nodiscard]] QString FilePath() const { return m_dir.filePath(QStringLiteral("pdf/signatures.json")); }

    void WriteFile(const QByteArray &bytes) const
    {
        // Opening a QFile for writing does not create missing folders, and the temporary directory
        // starts out empty.
        QDir().mkpath(m_dir.filePath(QStringLiteral("pdf")));
        QFile file(FilePath());
        // A fatal assertion in a helper returns from the helper alone; the calling test carries on
        // with the failure recorded.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    [[nodiscard]] QByteArray ReadFile(const QString &path) const
    {
        QFile file(path);
        // A file that cannot be opened reads as empty bytes, the same as an empty file, so compare
        // with content that is not empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    [[nodiscard]] QStringList SetAsideFiles() const
    {
        // The part after the last hyphen is chosen by the store, so a wildcard matches it.
        // QDir::Hidden makes the listing include hidden files too.
        return QDir(m_dir.filePath(QStringLiteral("pdf")))
            .entryList({QStringLiteral("signatures.json.unreadable-*")}, QDir::Files | QDir::Hidden);
    }

    // Makes a new store on each call over the same folder and logger. Loading through a second one
    // shows what reached the file, not what the saving store may still hold.
    [[nodiscard]] SignatureStore Store() const
    {
        return SignatureStore(m_dir.filePath(QStringLiteral("pdf")), m_logger);
    }

    QTemporaryDir m_dir;
    std::shared_ptr<CapturingLogger> m_logger = std::make_shared<CapturingLogger>();
};

TEST_F(SignatureStoreTest, EveryKindRoundTripsThroughTheFile)
{
    HandSignature picture;
    picture.Kind = QString::fromLatin1(HandSignature::ImageKind);
    picture.Image = PngBytes(40, 20);
    // The recorded size is independent of the 40 by 20 pixels in the bytes, so the round trip
    // shows that these numbers are stored and not worked out again from the picture.
    picture.Width = 480;
    picture.Height = 240;
    // One signature of each kind, with black ink in place of the default blue, a stroke of one
    // point, and a name outside ASCII to exercise the text encoding.
    const std::vector<HandSignature> saved = {Drawn({{10.5, 20, 30.2, 40.1}, {100, 100}}, HandSignature::BlackInk),
        Typed(QStringLiteral("Ελένη Παππά")), picture};

    SignatureStore store = Store();
    AwaitInTest(store.SaveAsync(saved));

    EXPECT_EQ(Store().Load(), saved);
    EXPECT_TRUE(m_logger->Records().empty());
}

TEST_F(SignatureStoreTest, WritesTheCompactFormatWithDefaultsLeftOut)
{
    HandSignature drawn = Drawn({{12.2, 3.8, 260, 110}});
    // Ids are fixed here because the expected bytes contain them, and a generated id would differ
    // between runs.
    drawn.Id = QStringLiteral("0123456789abcdef0123456789abcdef");
    HandSignature typed = Typed(QStringLiteral("Ann"));
    typed.Id = QStringLiteral("fedcba9876543210fedcba9876543210");
    // Zero is the colour that is left out of the output. Blue is written in full: 4280171146 is
    // 0xFF1E3A8A, opaque with red 0x1E, green 0x3A and blue 0x8A. Empty strokes and empty text are
    // still written; the zero width and height of the typed record are not.
    typed.Color = 0;

    EXPECT_EQ(lumivelle::signing::SignatureJson::Serialize({drawn, typed}),
        QByteArray(R"([{"id":"0123456789abcdef0123456789abcdef","kind":"draw","strokes":[[12.2,3.8,260,110]],)"
                   R"("width":520,"height":180,"text":"","color":4280171146},)"
                   R"({"id":"fedcba9876543210fedcba9876543210","kind":"type","strokes":[],"text":"Ann"}])"));
}

TEST_F(SignatureStoreTest, AbsentMembersKeepTheDefaultsAndABomIsAccepted)
{
    // The first three bytes are the UTF-8 byte order mark. The unknown member "extra" holds a
    // nested object, to show that the reader passes over values it does not know, whatever their
    // shape.
    WriteFile("\xEF\xBB\xBF[{\"kind\":\"type\",\"text\":\"Ann\",\"extra\":{\"x\":1}}]");
    const std::vector<HandSignature> first = Store().Load();
    const std::vector<HandSignature> second = Store().Load();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].Color, HandSignature::BlueInk);
    EXPECT_EQ(first[0].Id.size(), 32);
    EXPECT_NE(first[0].Id, second[0].Id); // a record without an id gets a new one on every load
}

struct UnreadableCase {
    const char *Name;
    QByteArray Content;
};

class UnreadableSignatureFileTest : public SignatureStoreTest, public ::testing::WithParamInterface<UnreadableCase>
{
};

// A damaged file gives an empty list and is moved aside whole before anything is saved, so the user can
// still recover it; the warning names the new file but never shows what was in it.
TEST_P(UnreadableSignatureFileTest, IsMovedAsideWithAWarningAndTheNextSaveStartsAfresh)
{
    // Kept for the byte comparison below, which shows that the original was moved and not
    // rewritten.
    const QByteArray content = GetParam().Content;
    WriteFile(content);

    SignatureStore store = Store();
    // This load finds the damage and moves the file away, so the save that follows writes to a
    // free path.
    EXPECT_TRUE(store.Load().empty());
    AwaitInTest(store.SaveAsync({Typed(QStringLiteral("Ann"))}));

    const QStringList aside = SetAsideFiles();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(ReadFile(m_dir.filePath(QStringLiteral("pdf/") + aside.front())), content);
    ASSERT_EQ(Store().Load().size(), 1u);
    const std::vector<CapturingLogger::Record> records = m_logger->Records();
    // One warning for the load, the save and the second load together: once the damaged file is
    // out of the way, the later steps have nothing to report.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Level, quorin::core::LogLevel::Warning);
    EXPECT_TRUE(records[0].Message.contains(aside.front()));
    // The word is planted in the test content to catch a message that quotes the file.
    EXPECT_FALSE(records[0].Message.contains(QStringLiteral("secret")));
}

// Comment, TrailingComma and Truncated break the JSON syntax. The others parse as JSON but hold a
// wrong type or value, such as a quoted 520 for the width or a colour below zero, and one such
// value condemns the whole file.
INSTANTIATE_TEST_SUITE_P(Files, UnreadableSignatureFileTest,
    ::testing::Values(UnreadableCase {"Comment", R"([/* secret */ {"kind":"type","text":"x"}])"},
        UnreadableCase {"TrailingComma", R"([{"kind":"type","text":"secret"},])"},
        UnreadableCase {"StringForANumber", R"([{"kind":"draw","width":"520","text":"secret"}])"},
        UnreadableCase {"ObjectAtTheTop", R"({"text":"secret"})"},
        UnreadableCase {"NegativeColor", R"([{"kind":"type","text":"secret","color":-1}])"},
        UnreadableCase {"BadBase64", R"([{"kind":"image","image":"sec!ret"}])"},
        UnreadableCase {"Truncated", R"([{"kind":"type","text":"secret")"}),
    [](const ::testing::TestParamInfo<UnreadableCase> &info) { return std::string(info.param.Name); });

TEST_F(SignatureStoreTest, AnUnreadableFileIsMovedAsideEvenWhenSavingWithoutLoadingFirst)
{
    WriteFile("[1,2");
    SignatureStore store = Store();
    // The save has to examine the existing file by itself, as no Load came before it. Otherwise it
    // would overwrite content that the user might still recover.
    AwaitInTest(store.SaveAsync({Typed(QStringLiteral("Ann"))}));
    EXPECT_EQ(SetAsideFiles().size(), 1);
    EXPECT_EQ(Store().Load().size(), 1u);
}

struct MalformedEntryCase {
    const char *Name;
    QByteArray Content;
    // How many signatures must survive. When it is zero, FirstStrokes is not looked at.
    std::size_t Signatures;
    std::vector<std::vector<double>> FirstStrokes;
};

class MalformedEntryTest : public SignatureStoreTest, public ::testing::WithParamInterface<MalformedEntryCase>
{
};

// What only a hand-edited file holds is skipped entry by entry; the rest of the file loads and nothing is
// moved aside.
TEST_P(MalformedEntryTest, IsSkippedAndTheRestLoads)
{
    const MalformedEntryCase &c = GetParam();
    WriteFile(c.Content);
    const std::vector<HandSignature> loaded = Store().Load();
    ASSERT_EQ(loaded.size(), c.Signatures);
    // Guards the access to the first element in the cases that expect an empty list.
    if (!loaded.empty()) {
        EXPECT_EQ(loaded[0].Strokes, c.FirstStrokes);
        // A drawn signature that survives must be one that can be previewed; a typed one has no
        // geometry and passes by the second condition.
        EXPECT_TRUE(loaded[0].PreviewGeometry(150, 44).has_value() || !loaded[0].IsDrawn());
    }
    EXPECT_TRUE(SetAsideFiles().isEmpty());
}

// Strokes are flat lists of x and y, so one needs two numbers to hold a point. In [[],[7],[5,6]]
// the first two are dropped and [5,6] stays as a dot. With [[1],[]] nothing is left, and the whole
// signature goes. A null in place of the array counts as an empty list.
INSTANTIATE_TEST_SUITE_P(Entries, MalformedEntryTest,
    ::testing::Values(MalformedEntryCase {"NullElement", R"([null,{"kind":"type","text":"Ann"}])", 1, {}},
        MalformedEntryCase {
            "NullStrokes", R"([{"strokes":null,"width":520,"height":180},{"kind":"type","text":"A"}])", 1, {}},
        MalformedEntryCase {
            "NullStroke", R"([{"strokes":[null,[1,2,3,4]],"width":520,"height":180}])", 1, {{1, 2, 3, 4}}},
        MalformedEntryCase {
            "EmptyAndOneNumberStrokes", R"([{"strokes":[[],[7],[5,6]],"width":520,"height":180}])", 1, {{5, 6}}},
        MalformedEntryCase {"OnlyShortStrokes", R"([{"strokes":[[1],[]],"width":520,"height":180}])", 0, {}},
        MalformedEntryCase {"EmptyArray", "[]", 0, {}}, MalformedEntryCase {"Null", "null", 0, {}}),
    [](const ::testing::TestParamInfo<MalformedEntryCase> &info) { return std::string(info.param.Name); });

TEST_F(SignatureStoreTest, AllRecordsLoadButOnlyTheFirstTenAreSaved)
{
    std::vector<HandSignature> twelve;
    for (int i = 0; i < 12; ++i) {
        twelve.push_back(Typed(QStringLiteral("Name %1").arg(i)));
    }
    // Written through the serializer because SaveAsync would cut the list to ten, and the file has
    // to hold twelve.
    WriteFile(lumivelle::signing::SignatureJson::Serialize(twelve));
    SignatureStore store = Store();
    const std::vector<HandSignature> loaded = store.Load();
    ASSERT_EQ(loaded.size(), 12u);

    AwaitInTest(store.SaveAsync(loaded));

    const std::vector<HandSignature> saved = Store().Load();
    ASSERT_EQ(saved.size(), 10u);
    // The names run from 0 to 11, so a last name of 9 shows that the first ten were kept in order.
    EXPECT_EQ(saved.back().Text, QStringLiteral("Name 9"));
}

TEST_F(SignatureStoreTest, AFolderThatCannotBeMadeFailsTheSave)
{
    QFile blocker(m_dir.filePath(QStringLiteral("pdf")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder belongs
    blocker.close();
    SignatureStore store = Store();
    // Loading from the blocked path gives an empty list without throwing; the problem shows up
    // when saving.
    EXPECT_TRUE(store.Load().empty());

    EXPECT_THROW(AwaitInTest(store.SaveAsync({Typed(QStringLiteral("Ann"))})), quorin::core::IOException);
}

} // namespace
