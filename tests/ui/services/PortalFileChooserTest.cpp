/*
 * Runs PortalFileChooser against a fake desktop portal on a private session bus. The fixture
 * offers the fake under the portal's name, and the chooser calls it over a connection of its own.
 * The fake records the call in Calls, replies with a request path and sends Response there, using
 * the How, Code and Uris that the test set beforehand. Tables of cases vary what the bus offers,
 * what is asked, how the portal answers and how it goes away. A result without a value means that
 * the portal failed, an empty list that nothing was chosen.
 */
#include "ui/services/PortalFileChooser.h"
#include "ui/services/PortalFileChooser_p.h"

#include "tests/platform/core/logging/CapturingLogger.h"
#include "tests/platform/jobs/JobTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/PrivateSessionBus.h"
#include "tests/ui/QtPrinters.h"
#include "ui/DesktopPortal.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QRegularExpression>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

using quorin::ui::services::FileChooserRequest;
using quorin::ui::services::FileFilter;
using quorin::ui::services::PortalFileChooser;
using quorin::ui::services::X11ParentHandle;
using vellix::testing::AwaitInTest;
using vellix::testing::CapturingLogger;
using vellix::testing::PrivateSessionBus;
using vellix::testing::ProcessUntil;
using Kind = FileChooserRequest::Kind;

namespace {

const QString portalService = QLatin1String(quorin::ui::DesktopPortal::Service);
const QString portalPath = QLatin1String(quorin::ui::DesktopPortal::Path);

// The cases of the tables below print as their names.
template<typename Case>
requires requires(const Case &c)
{
    c.Name;
}
// GoogleTest finds this through the namespace of its argument, so it must stay in the same one as
// the case structs.
void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.Name;
}

// What the portal received in one call.
struct PortalCall {
    QString Method;
    QString ParentWindow;
    QString Title;
    // Nested values such as the filters are still QDBusArgument here and have to be read out, as
    // Comparable does.
    QVariantMap Options;
};

// The FileChooser portal as a desktop offers it: it records each call, replies with the request
// object's path (worked out from the caller's name and token as the portal does) and answers there
// with Response as the test chose.
class FakeFileChooserPortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
    Q_PROPERTY(uint version READ Version CONSTANT)

public:
    enum class Answer {
        AfterReply, // Response once the reply is out, as portals do
        BeforeReply, // Response before the reply, which a caller must not miss
        // A request object of its own naming, as portals older than handle tokens. The caller can listen
        // there only once it has the reply, so the portal repeats its Response until the test ends.
        OnOwnPath,
        Fail, // an error reply
        Never, // the chooser stays open until the test ends it
    };

    // Response goes out on this connection, so it must be the one that owns the portal's name; the
    // chooser ignores a Response from another sender.
    explicit FakeFileChooserPortal(QDBusConnection bus)
        : m_bus(std::move(bus))
    { }

    // Exported as the D-Bus property "version", from which the chooser learns what the portal can
    // do.
    [[nodiscard]] uint Version() const { return VersionNumber; }

    // Emits Response(Code, {"uris": Uris}) on the request object at path.
    void Respond(const QString &path) const
    {
        QDBusMessage response = QDBusMessage::createSignal(
            path, QLatin1String(PortalFileChooser::RequestInterface), QStringLiteral("Response"));
        // The argument order is part of the signal: first the code as an unsigned number, then the
        // map of results.
        response << Code << QVariantMap {{QStringLiteral("uris"), Uris}};
        m_bus.send(response);
    }

    // Must be set before the chooser first asks; one test lowers it to 2 for a portal that cannot
    // choose folders.
    uint VersionNumber = 4;
    Answer How = Answer::AfterReply;
    // With 0 the Uris count as chosen; the cases below use 1 and 2 for a chooser that ended
    // without a choice.
    uint Code = 0;
    QStringList Uris;
    std::vector<PortalCall> Calls;
    // Lets a test send the Response itself when How is Never.
    QString LastRequestPath;

public Q_SLOTS:
    // The slot's name and parameter types form the D-Bus method that the chooser calls, so they
    // cannot be changed freely.
    QDBusObjectPath OpenFile(const QString &parentWindow, const QString &title, const QVariantMap &options)
    {
        return Serve(QStringLiteral("OpenFile"), parentWindow, title, options);
    }
    QDBusObjectPath SaveFile(const QString &parentWindow, const QString &title, const QVariantMap &options)
    {
        return Serve(QStringLiteral("SaveFile"), parentWindow, title, options);
    }

private:
    QDBusObjectPath Serve(
        const QString &method, const QString &parentWindow, const QString &title, const QVariantMap &options)
    {
        // Recorded before the outcome is decided, so that a call answered with an error is counted
        // too.
        Calls.push_back({method, parentWindow, title, options});
        if (How == Answer::Fail) {
            // This sends the reply, so the empty path returned below does not go out.
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.Failed"), QStringLiteral("No chooser today"));
            return {};
        }
        // The caller's unique name without its colon and with the dots replaced: ":1.42" becomes
        // "1_42". With the token "abc" the request path then ends in "/request/1_42/abc", which
        // the caller can work out before it calls.
        QString sender = message().service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        LastRequestPath = How == Answer::OnOwnPath ? portalPath + QStringLiteral("/request/legacy/7")
                                                   : portalPath + QStringLiteral("/request/") + sender
                + QLatin1Char('/') + options.value(QStringLiteral("handle_token")).toString();
        if (How == Answer::BeforeReply) {
            // The signal leaves before this slot has returned, and so before the reply. Only a
            // chooser that listened on the expected path before calling can catch it.
            Respond(LastRequestPath);
        } else if (How == Answer::OnOwnPath) {
            m_repeat.callOnTimeout(this, [this, path = LastRequestPath] { Respond(path); });
            // Repeats every 5 ms, since the caller learns this path from the reply and a single
            // early signal could be missed.
            m_repeat.start(5);
        } else if (How != Answer::Never) {
            // Runs on the next turn of the event loop, after the reply has been sent. The path is
            // captured by value, because another call could change LastRequestPath first.
            QTimer::singleShot(0, this, [this, path = LastRequestPath] { Respond(path); });
        }
        return QDBusObjectPath(LastRequestPath);
    }

    QDBusConnection m_bus;
    // Used for OnOwnPath; it belongs to the fake, so the repeating stops when the fake is
    // destroyed.
    QTimer m_repeat;
};

// One filter as the portal reads it from the D-Bus structure (sa(us)): "PDF: 0 *.pdf, 0 *.PDF".
QString ReadFilter(const QDBusArgument &argument)
{
    // The argument is read like a stream: each read moves it on, so the calls must follow the
    // order of the signature and each begin needs its end.
    QString name;
    QStringList patterns;
    argument.beginStructure();
    argument >> name;
    argument.beginArray();
    while (!argument.atEnd()) {
        uint kind = 0;
        QString pattern;
        argument.beginStructure();
        argument >> kind >> pattern;
        argument.endStructure();
        // The number is kept in the text, so that a pattern sent with the wrong kind fails the
        // comparison.
        patterns.append(QString::number(kind) + QLatin1Char(' ') + pattern);
    }
    argument.endArray();
    argument.endStructure();
    return name + QStringLiteral(": ") + patterns.join(QStringLiteral(", "));
}

// The options as comparable values: the filters read back as text after their D-Bus signature is
// checked, the random handle token left out.
QVariantMap Comparable(QVariantMap options)
{
    // Random for each request, so it could not be compared with a fixed value; the tests check it
    // separately.
    options.remove(QStringLiteral("handle_token"));
    if (options.contains(QStringLiteral("filters"))) {
        const auto filters = options.value(QStringLiteral("filters")).value<QDBusArgument>();
        // Taken before beginArray, because currentSignature describes what lies at the current
        // reading position.
        QStringList read {QStringLiteral("signature ") + filters.currentSignature()};
        filters.beginArray();
        while (!filters.atEnd()) {
            read.append(ReadFilter(filters));
        }
        filters.endArray();
        options.insert(QStringLiteral("filters"), read);
    }
    if (options.contains(QStringLiteral("current_filter"))) {
        const auto current = options.value(QStringLiteral("current_filter")).value<QDBusArgument>();
        // The parts of a braced list are evaluated from left to right, so the signature is taken
        // before ReadFilter moves the position on.
        options.insert(QStringLiteral("current_filter"),
            QStringList {QStringLiteral("signature ") + current.currentSignature(), ReadFilter(current)});
    }
    return options;
}

// QByteArray does not count its own hidden terminator in its size, so the NUL byte that the folder
// option carries has to be added: "/a" becomes three bytes.
QByteArray NulTerminated(const QByteArray &bytes)
{
    return bytes + QByteArray(1, '\0');
}

class PortalFileChooserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so machines without the daemon do
        // not report failures.
        if (!bus.IsRunning()) {
            GTEST_SKIP() << "no dbus-daemon";
        }
    }

    // Serves the fake on the private bus under the portal's name.
    void OfferPortal()
    {
        // The connection name is the one given to the portal member, since the name on the bus and
        // the signals must come from the same sender.
        QDBusConnection side = bus.Connect(QStringLiteral("portal"));
        ASSERT_TRUE(side.isConnected());
        ASSERT_TRUE(side.registerObject(
            portalPath, &portal, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
        // Registered last, so that whoever sees the name finds the object already in place.
        ASSERT_TRUE(side.registerService(portalService));
    }

    [[nodiscard]] std::unique_ptr<PortalFileChooser> NewChooser()
    {
        // A connection separate from the portal's, so that calls and signals really pass over the
        // bus.
        return std::make_unique<PortalFileChooser>(bus.Connect(QStringLiteral("application")), logger);
    }

    // The plain request for tests in which its content does not matter; Mode keeps its default.
    [[nodiscard]] static FileChooserRequest OpenPdf()
    {
        FileChooserRequest request;
        request.Title = QStringLiteral("Open");
        request.Filters = {{QStringLiteral("PDF"), {QStringLiteral("*.pdf")}}};
        return request;
    }

    // Whether a record of level was logged that names text.
    [[nodiscard]] bool Logged(quorin::core::LogLevel level, const QString &text) const
    {
        // Held in a variable, so that begin and end belong to the same list. The level must match
        // exactly; a more severe record does not count.
        const auto records = logger->Records();
        return std::any_of(records.begin(), records.end(), [&](const CapturingLogger::Record &record) {
            return record.Level == level && record.Message.contains(text);
        });
    }

    [[nodiscard]] bool Warned(const QString &text) const { return Logged(quorin::core::LogLevel::Warning, text); }

    // Runs the event loop until the chooser is waiting for the portal's answer, past the call's reply.
    [[nodiscard]] bool ChooserOpen() const
    {
        // Relies on the chooser's debug message containing "is open"; a change to that wording
        // must be made here too.
        return ProcessUntil([&] { return Logged(quorin::core::LogLevel::Debug, QStringLiteral("is open")); });
    }

    // Declared before the portal, whose initialiser connects through it, and so destroyed after
    // it.
    PrivateSessionBus bus;
    FakeFileChooserPortal portal {bus.Connect(QStringLiteral("portal"))};
    std::shared_ptr<CapturingLogger> logger = std::make_shared<CapturingLogger>();
};

// The middle state is a bus on which the portal's name is taken but no chooser object answers
// behind it.
enum class Offered { Nothing, NameWithoutChooser, Chooser };

struct AvailabilityCase {
    const char *Name;
    Offered Offer;
    bool Available;
};

class PortalAvailabilityTest : public PortalFileChooserTest, public ::testing::WithParamInterface<AvailabilityCase>
{
};

TEST_P(PortalAvailabilityTest, ThePortalIsUsedOnlyWhereItsChooserAnswers)
{
    const AvailabilityCase &c = GetParam();
    if (c.Offer == Offered::Chooser) {
        OfferPortal();
    } else if (c.Offer == Offered::NameWithoutChooser) {
        // The name alone, without the object that OfferPortal registers, so a call reaches a
        // service that cannot serve it.
        ASSERT_TRUE(bus.Connect(QStringLiteral("portal")).registerService(portalService));
    }
    const auto chooser = NewChooser();

    EXPECT_EQ(AwaitInTest(chooser->IsAvailableAsync()), c.Available);
    // Asked even where no portal is available: the pick must then end without a value instead of
    // throwing or waiting on.
    const std::optional<QStringList> picked = AwaitInTest(chooser->PickAsync(OpenPdf(), QString()));
    EXPECT_EQ(picked.has_value(), c.Available);
    EXPECT_EQ(portal.Calls.size(), c.Available ? 1U : 0U);
    if (!c.Available) {
        EXPECT_TRUE(Warned(QStringLiteral("could not be opened"))) << "a failed call is logged";
    }
}

INSTANTIATE_TEST_SUITE_P(Buses, PortalAvailabilityTest,
    ::testing::Values(AvailabilityCase {"NoPortalOnTheBus", Offered::Nothing, false},
        AvailabilityCase {"PortalNameWithoutAChooser", Offered::NameWithoutChooser, false},
        AvailabilityCase {"PortalWithAChooser", Offered::Chooser, true}),
    [](const ::testing::TestParamInfo<AvailabilityCase> &info) { return std::string(info.param.Name); });

// A chooser asks about the portal once and keeps the answer, whether yes or no. A portal that
// appears later is not seen by the first chooser, and the second still says yes after the name is
// gone; a new chooser asks afresh.
TEST_F(PortalFileChooserTest, TheFirstAnswerAboutThePortalIsKept)
{
    const auto withoutPortal = NewChooser();
    EXPECT_FALSE(AwaitInTest(withoutPortal->IsAvailableAsync()));
    OfferPortal();
    EXPECT_FALSE(AwaitInTest(withoutPortal->IsAvailableAsync()));

    const auto withPortal = NewChooser();
    EXPECT_TRUE(AwaitInTest(withPortal->IsAvailableAsync()));
    ASSERT_TRUE(bus.Connect(QStringLiteral("portal")).unregisterService(portalService));
    EXPECT_TRUE(AwaitInTest(withPortal->IsAvailableAsync()));
}

TEST_F(PortalFileChooserTest, ADisconnectedBusHasNoPortal)
{
    // Offered on the private bus, so that the missing connection is the only reason for finding no
    // portal.
    OfferPortal();
    PortalFileChooser chooser(QDBusConnection(QStringLiteral("never-connected")), logger);
    EXPECT_FALSE(AwaitInTest(chooser.IsAvailableAsync()));
    EXPECT_EQ(AwaitInTest(chooser.PickAsync(OpenPdf(), QString())), std::nullopt);
    EXPECT_TRUE(portal.Calls.empty());
}

// One request and the call it must turn into: method, parent window and options.
struct RequestCase {
    const char *Name;
    FileChooserRequest Request;
    QString ParentWindow;
    QString Method;
    QVariantMap Options; // as Comparable gives them
};

class PortalRequestTest : public PortalFileChooserTest, public ::testing::WithParamInterface<RequestCase>
{
};

TEST_P(PortalRequestTest, TheChooserGetsWhatTheRequestAsks)
{
    const RequestCase &c = GetParam();
    OfferPortal();
    portal.Uris = {QStringLiteral("file:///tmp/picked.pdf")};
    const auto chooser = NewChooser();

    const std::optional<QStringList> picked = AwaitInTest(chooser->PickAsync(c.Request, c.ParentWindow));

    EXPECT_EQ(picked, std::optional(QStringList {QStringLiteral("/tmp/picked.pdf")}));
    ASSERT_EQ(portal.Calls.size(), 1U);
    const PortalCall &call = portal.Calls.front();
    EXPECT_EQ(call.Method, c.Method);
    EXPECT_EQ(call.ParentWindow, c.ParentWindow);
    EXPECT_EQ(call.Title, c.Request.Title);
    const QString token = call.Options.value(QStringLiteral("handle_token")).toString();
    // The token becomes an element of a D-Bus object path, which may hold only letters, digits and
    // underscores.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9_]+$")).match(token).hasMatch()) << token.toStdString();
    const QVariantMap options = Comparable(call.Options);
    // The keys are compared as a whole, so an option that was not expected fails as well; the loop
    // then names the option whose value differs.
    EXPECT_EQ(options.keys(), c.Options.keys());
    for (auto it = c.Options.cbegin(); it != c.Options.cend(); ++it) {
        EXPECT_EQ(options.value(it.key()), it.value()) << it.key().toStdString();
    }
}

// Builds a request in one expression for the table below. The values are given by position, so
// they must follow the order of the fields in FileChooserRequest.
FileChooserRequest Request(Kind mode, const char *title, bool allowMultiple, std::vector<FileFilter> filters,
    const char *suggestedName, const QString &startFolder, const char *acceptLabel)
{
    return {mode, QString::fromUtf8(title), allowMultiple, std::move(filters), QString::fromUtf8(suggestedName),
        startFolder, QString::fromUtf8(acceptLabel)};
}

// PDF has its pattern in both cases, which shows that patterns are passed on as given and in
// order.
const std::vector<FileFilter> documentFilters {
    {QStringLiteral("PDF"), {QStringLiteral("*.pdf"), QStringLiteral("*.PDF")}},
    {QStringLiteral("Images"), {QStringLiteral("*.png"), QStringLiteral("*.jpg")}}};
// The last folder has five letters but seven bytes in UTF-8, so a wrong encoding or a length
// counted in characters would show.
const QString startFolder = QStringLiteral("/home/ana/Größe");

// Empty values leave their option out, as the request for a file of any type shows. The first
// filter is also sent as the current one. A folder is asked for through OpenFile with "directory"
// set, and saving sends no "multiple" even though its request allows several files.
INSTANTIATE_TEST_SUITE_P(Kinds, PortalRequestTest,
    ::testing::Values(
        RequestCase {"OpenSeveralFiles",
            Request(Kind::OpenFiles, "Open documents", true, documentFilters, "", startFolder, "Open"),
            QStringLiteral("x11:3a00007"), QStringLiteral("OpenFile"),
            {{QStringLiteral("modal"), true}, {QStringLiteral("multiple"), true},
                {QStringLiteral("accept_label"), QStringLiteral("Open")},
                {QStringLiteral("filters"),
                    QStringList {QStringLiteral("signature a(sa(us))"), QStringLiteral("PDF: 0 *.pdf, 0 *.PDF"),
                        QStringLiteral("Images: 0 *.png, 0 *.jpg")}},
                {QStringLiteral("current_filter"),
                    QStringList {QStringLiteral("signature (sa(us))"), QStringLiteral("PDF: 0 *.pdf, 0 *.PDF")}},
                {QStringLiteral("current_folder"), NulTerminated(startFolder.toUtf8())}}},
        RequestCase {"OpenOneFileOfAnyType", Request(Kind::OpenFiles, "Open", false, {}, "", QString(), ""), QString(),
            QStringLiteral("OpenFile"), {{QStringLiteral("modal"), true}, {QStringLiteral("multiple"), false}}},
        RequestCase {"ChooseAFolder",
            Request(Kind::OpenFolder, "Output folder", false, {}, "", startFolder, "Select folder"),
            QStringLiteral("x11:1f"), QStringLiteral("OpenFile"),
            {{QStringLiteral("modal"), true}, {QStringLiteral("multiple"), false}, {QStringLiteral("directory"), true},
                {QStringLiteral("accept_label"), QStringLiteral("Select folder")},
                {QStringLiteral("current_folder"), NulTerminated(startFolder.toUtf8())}}},
        RequestCase {"SaveAFile",
            Request(Kind::SaveFile, "Save as", true, {documentFilters.front()}, "report.pdf", QString(), ""), QString(),
            QStringLiteral("SaveFile"),
            {{QStringLiteral("modal"), true}, {QStringLiteral("current_name"), QStringLiteral("report.pdf")},
                {QStringLiteral("filters"),
                    QStringList {QStringLiteral("signature a(sa(us))"), QStringLiteral("PDF: 0 *.pdf, 0 *.PDF")}},
                {QStringLiteral("current_filter"),
                    QStringList {QStringLiteral("signature (sa(us))"), QStringLiteral("PDF: 0 *.pdf, 0 *.PDF")}}}}),
    [](const ::testing::TestParamInfo<RequestCase> &info) { return std::string(info.param.Name); });

TEST_F(PortalFileChooserTest, EachRequestHasATokenOfItsOwn)
{
    OfferPortal();
    const auto chooser = NewChooser();
    ASSERT_TRUE(AwaitInTest(chooser->PickAsync(OpenPdf(), QString())));
    ASSERT_TRUE(AwaitInTest(chooser->PickAsync(OpenPdf(), QString())));
    ASSERT_EQ(portal.Calls.size(), 2U);
    // The token is part of the request path, so two equal ones would let the answer to one request
    // reach the other.
    EXPECT_NE(portal.Calls[0].Options.value(QStringLiteral("handle_token")),
        portal.Calls[1].Options.value(QStringLiteral("handle_token")));
}

// How the fake answers and what the chooser makes of it. Expected without a value stands for a
// failed portal, an empty list for a chooser that closed without a choice.
struct OutcomeCase {
    const char *Name;
    FakeFileChooserPortal::Answer How;
    uint Code;
    QStringList Uris;
    std::optional<QStringList> Expected;
};

class PortalOutcomeTest : public PortalFileChooserTest, public ::testing::WithParamInterface<OutcomeCase>
{
};

TEST_P(PortalOutcomeTest, TheAnswerBecomesLocalPathsOrNothing)
{
    const OutcomeCase &c = GetParam();
    OfferPortal();
    // Set before PickAsync, because the fake reads these fields while it serves the call.
    portal.How = c.How;
    portal.Code = c.Code;
    portal.Uris = c.Uris;
    const auto chooser = NewChooser();

    EXPECT_EQ(AwaitInTest(chooser->PickAsync(OpenPdf(), QString())), c.Expected);
    if (!c.Expected) {
        // The D-Bus name of the error must reach the log, as the caller gets no more than a
        // missing value.
        EXPECT_TRUE(Warned(QStringLiteral("org.freedesktop.portal.Error.Failed")));
    }
}

using Answer = FakeFileChooserPortal::Answer;

// The cancelled case carries a URI on purpose: with code 1 it must be ignored. Escapes are
// decoded, so "with%20space.pdf" becomes "with space.pdf", and items that are not local files are
// dropped while the rest are kept.
INSTANTIATE_TEST_SUITE_P(Answers, PortalOutcomeTest,
    ::testing::Values(OutcomeCase {"Chosen", Answer::AfterReply, 0,
                          {QStringLiteral("file:///tmp/a.pdf"), QStringLiteral("file:///tmp/with%20space.pdf")},
                          QStringList {QStringLiteral("/tmp/a.pdf"), QStringLiteral("/tmp/with space.pdf")}},
        OutcomeCase {"NonLocalItemsDropped", Answer::AfterReply, 0,
            {QStringLiteral("https://example.org/x.pdf"), QStringLiteral("file:///tmp/b.pdf"),
                QStringLiteral("smb://server/share/c.pdf")},
            QStringList {QStringLiteral("/tmp/b.pdf")}},
        OutcomeCase {"CancelledByTheUser", Answer::AfterReply, 1, {QStringLiteral("file:///tmp/a.pdf")}, QStringList()},
        OutcomeCase {"EndedOtherwise", Answer::AfterReply, 2, {}, QStringList()},
        OutcomeCase {"AnsweredBeforeTheReply", Answer::BeforeReply, 0, {QStringLiteral("file:///tmp/early.pdf")},
            QStringList {QStringLiteral("/tmp/early.pdf")}},
        OutcomeCase {"AnsweredOnTheRequestPathOfThePortal", Answer::OnOwnPath, 0,
            {QStringLiteral("file:///tmp/legacy.pdf")}, QStringList {QStringLiteral("/tmp/legacy.pdf")}},
        OutcomeCase {"ErrorReply", Answer::Fail, 0, {}, std::nullopt}),
    [](const ::testing::TestParamInfo<OutcomeCase> &info) { return std::string(info.param.Name); });

// End takes the portal away while a chooser is open.
struct GoneCase {
    const char *Name;
    std::function<void(PrivateSessionBus &)> End;
};

class PortalGoneTest : public PortalFileChooserTest, public ::testing::WithParamInterface<GoneCase>
{
};

TEST_P(PortalGoneTest, AChooserWhosePortalGoesAwayGivesNothing)
{
    OfferPortal();
    // The fake stays silent, so the pick can finish only because the portal goes away.
    portal.How = Answer::Never;
    const auto chooser = NewChooser();
    auto picking = chooser->PickAsync(OpenPdf(), QString());
    // Without this wait the portal could vanish before it replied, which would test a failed call
    // and not an open chooser.
    ASSERT_TRUE(ChooserOpen());

    GetParam().End(bus);

    EXPECT_EQ(AwaitInTest(std::move(picking)), std::nullopt);
    EXPECT_TRUE(Warned(QStringLiteral("went away")));
}

// In the first case the bus lives on and reports the lost name; in the second the connection
// itself breaks, so no such report can come.
INSTANTIATE_TEST_SUITE_P(Ends, PortalGoneTest,
    ::testing::Values(
        GoneCase {"PortalLosesItsName",
            [](PrivateSessionBus &bus) { bus.Connect(QStringLiteral("portal")).unregisterService(portalService); }},
        GoneCase {"BusEnds", [](PrivateSessionBus &bus) { bus.Kill(); }}),
    [](const ::testing::TestParamInfo<GoneCase> &info) { return std::string(info.param.Name); });

TEST_F(PortalFileChooserTest, OnlyThePortalItselfCanAnswer)
{
    OfferPortal();
    // No answer of its own, so that the test decides the order in which the two answers are sent.
    portal.How = Answer::Never;
    portal.Uris = {QStringLiteral("file:///tmp/chosen.pdf")};
    const auto chooser = NewChooser();
    auto picking = chooser->PickAsync(OpenPdf(), QString());
    ASSERT_TRUE(ChooserOpen());

    QDBusConnection intruder = bus.Connect(QStringLiteral("intruder"));
    // Path, interface and signal name are those of the real answer; only the sender differs.
    QDBusMessage forged = QDBusMessage::createSignal(
        portal.LastRequestPath, QLatin1String(PortalFileChooser::RequestInterface), QStringLiteral("Response"));
    forged << 0U << QVariantMap {{QStringLiteral("uris"), QStringList {QStringLiteral("file:///tmp/forged.pdf")}}};
    ASSERT_TRUE(intruder.send(forged));
    // A call answered by the bus comes back only after the bus has passed the forged signal on.
    ASSERT_TRUE(intruder.interface()->isServiceRegistered(portalService).value());
    // Sent second, so if the first signal had been accepted the result would be forged.pdf.
    portal.Respond(portal.LastRequestPath);

    EXPECT_EQ(AwaitInTest(std::move(picking)), std::optional(QStringList {QStringLiteral("/tmp/chosen.pdf")}));
}

TEST_F(PortalFileChooserTest, APortalTooOldForFoldersIsNotAskedForOne)
{
    // Set before the chooser reads the version.
    portal.VersionNumber = 2;
    OfferPortal();
    const auto chooser = NewChooser();
    ASSERT_TRUE(AwaitInTest(chooser->IsAvailableAsync()));

    FileChooserRequest folder;
    folder.Mode = Kind::OpenFolder;
    // Refused without calling the portal, which is still available for files, as the last check
    // shows.
    EXPECT_EQ(AwaitInTest(chooser->PickAsync(folder, QString())), std::nullopt);
    EXPECT_TRUE(portal.Calls.empty());
    EXPECT_TRUE(AwaitInTest(chooser->PickAsync(OpenPdf(), QString())).has_value()) << "files are still chosen";
}

TEST(PortalParentHandleTest, OnlyAnX11WindowHasAHandle)
{
    // The window number is written in lower-case hexadecimal without "0x": 0xABCDEF gives
    // "x11:abcdef".
    EXPECT_EQ(X11ParentHandle(0x3a00007), QStringLiteral("x11:3a00007"));
    EXPECT_EQ(X11ParentHandle(0xABCDEF), QStringLiteral("x11:abcdef"));
    EXPECT_EQ(PortalFileChooser::ParentHandle(nullptr), QString());
    // The tests run on the offscreen platform, which has no window handle the desktop knows.
    QWindow window;
    EXPECT_EQ(PortalFileChooser::ParentHandle(&window), QString());
}

} // namespace

#include "PortalFileChooserTest.moc"
