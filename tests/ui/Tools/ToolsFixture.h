/*
 * Gives tests a real ShellViewModel filled with sample tool pages, so that tools, hubs and the
 * stored catalog can be exercised together. SetUp registers the texts and installs a page factory;
 * Start then creates the context, hands it the test's dialogs and builds the shell, and the lookup
 * helpers work only after that. The sample page wires its fields to two coroutine actions: one
 * reads the inputs and fills the outputs in a single pass, the other stays suspended until a Gate
 * signal arrives. Tests reach fields, gate and counters directly through the page's public
 * members. TearDown takes the shell down before the context it was built on.
 */
#pragma once

#include "platform/localization/Localizer.h"
#include "platform/localization/StringTable.h"
#include "platform/storage/StateStore.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/Pages/PagesFixture.h"
#include "tests/ui/shell/ShellDoubles.h"
#include "ui/Tools/ToolCatalogState.h"
#include "ui/Tools/ToolHubViewModel.h"
#include "ui/Tools/ToolPageViewModel.h"

#include <QCoro/QCoroSignal>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace vellix::testing {

// Lets a test decide when a tool's work ends: the work waits until the test opens the gate.
class Gate : public QObject
{
    Q_OBJECT

public:
    // A signal is not remembered: it reaches only those already waiting. Start the waiting run
    // first and open the gate afterwards; a run started after this call waits for the next Open.
    void Open() { Q_EMIT Opened(); }

Q_SIGNALS:
    void Opened();
};

// A small tool with every field kind, for the tests only: its encode mode turns the input into Base64
// (a sensitive result), a JSON report, a one-line result and rows; "Fail" makes the run fail and "Wait"
// runs until the test opens its gate. A second mode has its own empty text.
class SampleToolPage : public quorin::ui::tools::ToolPageViewModel
{
    Q_OBJECT

public:
    SampleToolPage(quorin::ui::hosting::QuorinContext &context, const QString &id, bool sensitive)
        : ToolPageViewModel(context, id, QStringLiteral("test.base64.title"), QStringLiteral("Icon.Braces"),
            QStringLiteral("test.base64.description"), QStringLiteral("test.cat.encoding"), sensitive)
    {
        using namespace quorin::ui::tools;
        SetKeywords(QStringLiteral("base64 encode"));
        Encode = Mode(QStringLiteral("test.mode.encode"));
        Input = Encode->AddInput(Text(QStringLiteral("test.input"),
            {.Multiline = true,
                .Mono = true,
                .PlaceholderKey = QStringLiteral("test.input.placeholder"),
                .MinHeight = 70,
                .CanLoadFile = true},
            QStringLiteral("test.input.hint")));
        // The generator returns the same text on each call, so a test knows in advance what a
        // generated value must be.
        Secret = Encode->AddInput(Text(QStringLiteral("test.secret"),
            {.Secret = true, .Generator = [] { return QStringLiteral("generated-secret"); }}));
        Key = Encode->AddInput(Text(QStringLiteral("test.key"), {.Multiline = true, .Secret = true, .MinHeight = 50}));
        Format = Encode->AddInput(Choice(QStringLiteral("test.format"),
            {{QStringLiteral("std"), QStringLiteral("test.format.standard")},
                {QStringLiteral("url"), QStringLiteral("test.format.url")}}));
        Fail = Encode->AddInput(Toggle(QStringLiteral("test.fail"), false, QStringLiteral("test.fail.hint")));
        Rounds = Encode->AddInput(Number(QStringLiteral("test.rounds"), 1, 1, 3));
        Target = Encode->AddInput(PathInput(QStringLiteral("test.target"), PathKind::SaveFile,
            {.SuggestName = [] { return std::optional(QStringLiteral("encoded.txt")); }}));
        Notice = Encode->AddInput(Note(QStringLiteral("test.note"), ToolSeverity::Warning));
        Encode->AddAction(Action(
            QStringLiteral("test.run"), QStringLiteral("Icon.Send"), [this](std::stop_token) { return EncodeAsync(); },
            true));
        // The stop token is dropped, so a stop request does not reach WaitAsync; the coroutine
        // goes on when WaitGate emits Opened.
        Encode->AddAction(Action(QStringLiteral("test.wait"), QStringLiteral("Icon.Clock"),
            [this](std::stop_token) { return WaitAsync(); }));
        Encoded = Encode->AddOutput(
            Output(QStringLiteral("test.encoded"), {.Sensitive = true, .SaveName = QStringLiteral("encoded.txt")}));
        Report = Encode->AddOutput(
            Output(QStringLiteral("test.report"), {.SaveName = QStringLiteral("report.json"), .MinHeight = 60}));
        Summary = Encode->AddOutput(Output(QStringLiteral("test.summary"), {.Multiline = false, .Mono = false}));
        Rows = Encode->AddOutput(List(QStringLiteral("test.rows")));
        // This mode gets one input and neither an action nor an output. Its field is not kept in a
        // member: Input still points to the encode mode's field, although both use the key
        // test.input.
        Decode = Mode(QStringLiteral("test.mode.decode"), QStringLiteral("test.decode.empty"));
        Decode->AddInput(Text(QStringLiteral("test.input"), {.Mono = true}));
    }

    // The constructor fills this and the field pointers below from what the Mode and Add calls
    // return. The page uses them without null checks and never deletes them.
    quorin::ui::tools::ToolMode *Encode = nullptr;
    quorin::ui::tools::ToolMode *Decode = nullptr;
    quorin::ui::tools::TextField *Input = nullptr;
    quorin::ui::tools::TextField *Secret = nullptr;
    quorin::ui::tools::TextField *Key = nullptr;
    quorin::ui::tools::ChoiceField *Format = nullptr;
    quorin::ui::tools::ToggleField *Fail = nullptr;
    quorin::ui::tools::NumberField *Rounds = nullptr;
    quorin::ui::tools::PathField *Target = nullptr;
    quorin::ui::tools::NoteField *Notice = nullptr;
    quorin::ui::tools::OutputField *Encoded = nullptr;
    quorin::ui::tools::OutputField *Report = nullptr;
    quorin::ui::tools::OutputField *Summary = nullptr;
    quorin::ui::tools::ListField *Rows = nullptr;
    Gate WaitGate;
    // Counts calls of AddSamples, not samples, so a test can tell whether and how often the base
    // class asked for them.
    int SamplesAdded = 0;

    using ToolPageViewModel::ModeOf;

protected:
    void AddSamples() override
    {
        ++SamplesAdded;
        // The text is set when the callback runs, not when it is registered. It is 12 bytes long,
        // which makes the encoded lengths easy to predict: 16 after one round.
        Sample(Encode, [this] { Input->SetText(QStringLiteral("Hello, world")); });
    }

private:
    QCoro::Task<> EncodeAsync()
    {
        using quorin::ui::tools::ToolSeverity;
        // The check stands before the first write to an output, so a failing run leaves all four
        // outputs as they were. The exception is stored in the returned task and surfaces where
        // that task is awaited.
        if (Fail->IsOn()) {
            throw quorin::core::InvalidDataException(QStringLiteral("The input could not be encoded."));
        }
        QByteArray bytes = Input->Text().toUtf8();
        // Each round encodes the result of the round before, so the length grows every time: 12
        // input bytes become 16, then 24, then 32 after three rounds. Empty input stays empty
        // however many rounds run.
        for (int round = 0; round < Rounds->IntValue(); ++round) {
            // Any choice other than "url" falls back to the standard alphabet. Both variants keep
            // the trailing "=" signs, so the alphabet never changes the length reported below.
            bytes = bytes.toBase64(Format->Value<QString>() == QStringLiteral("url") ? QByteArray::Base64UrlEncoding
                                                                                     : QByteArray::Base64Encoding);
        }
        Encoded->SetText(QString::fromLatin1(bytes));
        // The length is that of the encoded bytes, not of the input. "Hello, world" with one round
        // reports length 16 and rounds 1.
        Report->SetText(
            QStringLiteral("{\n  \"length\": %1,\n  \"rounds\": %2\n}").arg(bytes.size()).arg(Rounds->IntValue()));
        Summary->SetText(QStringLiteral("%1 characters").arg(bytes.size()));
        // The four rows differ in severity, and the last has an empty value, so one run covers
        // these cases together. The text "4 checks" is a literal and has to be changed by hand
        // when a row is added or removed.
        std::vector<std::unique_ptr<quorin::ui::tools::ToolRow>> rows;
        rows.push_back(Rows->Row(QStringLiteral("Length"), QString::number(bytes.size()), ToolSeverity::Info));
        rows.push_back(Rows->Row(QStringLiteral("Secret"), Secret->Text(), ToolSeverity::None, true));
        rows.push_back(Rows->Row(QStringLiteral("Padding"), QStringLiteral("checked"), ToolSeverity::Success));
        rows.push_back(Rows->Row(QStringLiteral("Empty"), QString(), ToolSeverity::Warning));
        Rows->Set(std::move(rows), QStringLiteral("4 checks"));
        co_return;
    }

    // Touches no output: it suspends on the signal and then completes normally, which keeps the
    // tool in its running state for as long as a test needs.
    QCoro::Task<> WaitAsync() { co_await qCoro(&WaitGate, &Gate::Opened); }
};

// A tool with one mode and no fields of note, listed by hubs under its own texts and category.
class PlainToolPage : public quorin::ui::tools::ToolPageViewModel
{
    Q_OBJECT

public:
    // The key is a prefix: "test.sha" leads to the texts test.sha.title and test.sha.description,
    // so a new page needs both entries in AddToolTestTexts.
    PlainToolPage(quorin::ui::hosting::QuorinContext &context, const QString &id, const QString &key,
        const QString &categoryKey, const QString &keywords = {}, bool sensitive = false)
        : ToolPageViewModel(context, id, key + QStringLiteral(".title"), QStringLiteral("Icon.Hash"),
            key + QStringLiteral(".description"), categoryKey, sensitive)
    {
        SetKeywords(keywords);
        // The mode has one input but no action, and no pointer to either is kept, since these
        // pages serve to be listed rather than run.
        Mode(QStringLiteral("test.mode.encode"))->AddInput(Text(QStringLiteral("test.input")));
    }
};

// Texts of the test tools in English and German.
inline void AddToolTestTexts()
{
    using quorin::localization::StringTable;
    // The German table is deliberately smaller than the English one: test.sha.title, for example,
    // exists only in English. It also has two keys, hub.filter.all and tool.empty, that the
    // English table here does not define. SetUp calls this function for each test, so the same
    // tables are added repeatedly.
    quorin::localization::Localizer::Current().AddTables({StringTable::Parse(QStringLiteral("en"), QStringLiteral(R"({
        "test.base64.title": "Base64 encoder",
        "test.base64.description": "Turn text into Base64 and back, entirely on this computer.",
        "test.cat.encoding": "Encoding",
        "test.cat.hashing": "Hashing",
        "test.cat.tokens": "Tokens",
        "test.mode.encode": "Encode",
        "test.mode.decode": "Decode",
        "test.decode.empty": "Paste Base64 text and decode it.",
        "test.input": "Input",
        "test.input.placeholder": "Text to encode",
        "test.input.hint": "Any text; it never leaves this computer.",
        "test.secret": "Passphrase",
        "test.key": "Private key",
        "test.format": "Alphabet",
        "test.format.standard": "Standard",
        "test.format.url": "URL-safe",
        "test.fail": "Fail on purpose",
        "test.fail.hint": "Makes the run fail, to show the error.",
        "test.rounds": "Rounds",
        "test.target": "Save to",
        "test.note": "Keys shown here are examples only.",
        "test.run": "Encode",
        "test.wait": "Wait",
        "test.encoded": "Base64",
        "test.report": "Report",
        "test.summary": "Summary",
        "test.rows": "Checks",
        "test.sha.title": "SHA-256 hash",
        "test.sha.description": "Hash text and files with SHA-256.",
        "test.jwt.title": "JWT decoder",
        "test.jwt.description": "Read the claims of a bearer token.",
        "test.cafe.title": "Café timer",
        "test.cafe.description": "Brews with crème for a set time.",
        "test.hub.title": "Developer tools",
        "test.hub.description": "Small tools that run on this computer.",
        "test.secrets.title": "Secrets",
        "test.secrets.description": "Tools that handle keys and tokens."
    })")),
        StringTable::Parse(QStringLiteral("de"), QStringLiteral(R"({
        "test.base64.title": "Base64-Kodierer",
        "test.cat.encoding": "Kodierung",
        "test.cat.hashing": "Prüfsummen",
        "test.cat.tokens": "Tokens",
        "test.mode.encode": "Kodieren",
        "test.input": "Eingabe",
        "hub.filter.all": "Alle Werkzeuge",
        "tool.empty": "Eingaben ausfüllen und das Werkzeug starten."
    })"))});
}

// A running shell over a private data root whose product pages the test chooses, with a desktop whose
// pickers, questions and clipboard answer as the test says.
class ToolsTest : public ::testing::Test
{
protected:
    using PageList = std::vector<std::unique_ptr<quorin::ui::shell::PageViewModel>>;

    void SetUp() override
    {
        // A fatal failure here leaves SetUp at once. GoogleTest then skips the test body but still
        // runs TearDown, which must therefore cope with a context that was never created.
        ASSERT_TRUE(fixture.Root.isValid());
        AddToolTestTexts();
        // The localizer is reached through Current() and is not owned by the fixture, so its
        // culture carries over from test to test. It is set here and again in TearDown, so that a
        // test that switches to German does not affect the next one.
        quorin::localization::Localizer::Current().SetCulture(QStringLiteral("en"));
        // MakePages is read when the factory is called, not here, so a test can still assign it
        // between SetUp and Start. The factory dereferences the context and must not be called
        // before that exists.
        fixture.Module->Pages
            = [this] { return MakePages ? MakePages(*fixture.Context) : DefaultPages(*fixture.Context); };
    }

    void TearDown() override
    {
        quorin::localization::Localizer::Current().SetCulture(QStringLiteral("en"));
        // The shell was built on the context, so it has to go before Dispose. For a test that
        // never called Start, the pointer is already null and the reset does nothing.
        shell.reset();
        if (fixture.Context) {
            fixture.Context->Dispose();
        }
    }

    // Builds the shell with the pages of MakePages (or the default set); tests call it once.
    void Start()
    {
        // Create comes first because the next two lines dereference the context. The dialogs are
        // set before the shell is built, so that the shell finds the test's desktop in place from
        // the beginning.
        fixture.Create();
        fixture.Context->SetDialogs(desktop);
        shell = std::make_unique<quorin::ui::shell::ShellViewModel>(*fixture.Context, TestFooterPages(), timer.Call());
    }

    // A catalog hub first, the sample tool under it, three more tools and a sensitive member hub.
    static PageList DefaultPages(quorin::ui::hosting::QuorinContext &context)
    {
        using quorin::ui::tools::ToolHubViewModel;
        PageList pages;
        // This hub is given no member list (std::nullopt), in contrast to the "secrets" hub below,
        // which names its members one by one.
        pages.push_back(
            std::make_unique<ToolHubViewModel>(context, QStringLiteral("tools"), QStringLiteral("test.hub.title"),
                QStringLiteral("Icon.Apps"), QStringLiteral("test.hub.description"), std::nullopt, false));
        auto sample = std::make_unique<SampleToolPage>(context, QStringLiteral("tool.base64"), true);
        // The parent has to be set before the move into the list, which leaves the local pointer
        // null.
        sample->SetParentPageId(QStringLiteral("tools"));
        pages.push_back(std::move(sample));
        pages.push_back(std::make_unique<PlainToolPage>(context, QStringLiteral("tool.sha"), QStringLiteral("test.sha"),
            QStringLiteral("test.cat.hashing"), QStringLiteral("sha256 digest")));
        pages.push_back(std::make_unique<PlainToolPage>(context, QStringLiteral("tool.jwt"), QStringLiteral("test.jwt"),
            QStringLiteral("test.cat.tokens"), QStringLiteral("jwt bearer"), true));
        pages.push_back(std::make_unique<PlainToolPage>(
            context, QStringLiteral("tool.cafe"), QStringLiteral("test.cafe"), QStringLiteral("test.cat.encoding")));
        // The member list names tool.jwt before tool.base64, the reverse of the order in which
        // those pages were added, and includes an id that no page here has. A test can thus check
        // which order a member hub follows and what it does with an unknown id.
        pages.push_back(
            std::make_unique<ToolHubViewModel>(context, QStringLiteral("secrets"), QStringLiteral("test.secrets.title"),
                QStringLiteral("Icon.ShieldLock"), QStringLiteral("test.secrets.description"),
                QStringList {QStringLiteral("tool.jwt"), QStringLiteral("no.such.page"), QStringLiteral("tool.base64")},
                true));
        return pages;
    }

    // Call this only after Start, since it walks the shell's pages. An unknown id records a test
    // failure and returns null, and the test itself keeps running.
    [[nodiscard]] quorin::ui::shell::PageViewModel *Page(const QString &id) const
    {
        for (quorin::ui::shell::PageViewModel *page : shell->AllPages()) {
            if (page->Id() == id) {
                return page;
            }
        }
        ADD_FAILURE() << "no page " << id.toStdString();
        return nullptr;
    }
    [[nodiscard]] quorin::ui::tools::ToolHubViewModel &Hub(const QString &id = QStringLiteral("tools")) const
    {
        // The cast result is dereferenced unchecked, so the id must belong to a hub page. A test
        // with its own MakePages has to include a hub called "tools" to use the default argument.
        return *qobject_cast<quorin::ui::tools::ToolHubViewModel *>(Page(id));
    }
    [[nodiscard]] SampleToolPage &Sample() const
    {
        // This needs a SampleToolPage with the id tool.base64 in the shell; the default pages
        // contain one.
        return *qobject_cast<SampleToolPage *>(Page(QStringLiteral("tool.base64")));
    }
    [[nodiscard]] quorin::ui::tools::ToolCatalogState StoredCatalog() const
    {
        // When nothing is stored, the result is a default-constructed state, so a caller cannot
        // tell that case from a stored state with default values.
        return fixture.Context->State()
            .Get<quorin::ui::tools::ToolCatalogState>(QStringLiteral("tool-catalog"))
            .value_or(quorin::ui::tools::ToolCatalogState {});
    }

    // Left empty, it means DefaultPages. Assign it before Start.
    std::function<PageList(quorin::ui::hosting::QuorinContext &)> MakePages;
    ContextFixture fixture;
    // The fixture keeps its own reference after handing the service to the context, so a test can
    // prepare answers before an action and inspect the service afterwards.
    std::shared_ptr<PickerDialogService> desktop = std::make_shared<PickerDialogService>();
    ManualTimer timer;
    // Null until Start. Being declared last, it would also be destroyed before the timer and the
    // context it was built with.
    std::unique_ptr<quorin::ui::shell::ShellViewModel> shell;
};

} // namespace vellix::testing
