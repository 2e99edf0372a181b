/*
 * These tests check what the PDF module hands to the application shell: its product description,
 * texts, pages, commands and views. The plain ones construct the module or a bare context
 * themselves, while the others use a full application test context in which the pages and commands
 * already exist. Order matters in what they exercise: pages come before commands, and the document
 * worker starts only after the first frame. The command tests compare two sources, the
 * application's own rows and the declarations of the reader's features, with what the shell ends
 * up offering.
 */
#include "app/PdfModule.h"

#include "app/Batch/BatchPageViewModel.h"
#include "app/Organizer/OrganizerPageViewModel.h"
#include "app/PdfCommands.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Welcome/WelcomePageViewModel.h"
#include "platform/core/Errors.h"
#include "platform/localization/Localizer.h"
#include "tests/app/AppTestContext.h"
#include "tests/support/RunUntil.h"
#include "tests/ui/theming/ThemeFixture.h"
#include "ui/QmlEngineSetup.h"
#include "ui/commands/FeatureController.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/shell/ShellCommand.h"
#include "ui/shell/ViewRegistry.h"

#include <QQmlEngine>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

using lumivelle::PdfModule;

namespace {

TEST(PdfModuleTest, DeclaresTheProduct)
{
    // The description is read from a temporary module, so Product() has to work with no context,
    // pages or worker behind it.
    const quorin::core::ProductInfo product = PdfModule().Product();
    EXPECT_EQ(product.Id, QStringLiteral("lumi-velle"));
    EXPECT_EQ(product.DisplayName, QStringLiteral("Vellix"));
    EXPECT_EQ(product.AccentColor, QStringLiteral("#D63B3B"));
    EXPECT_EQ(product.IconResourceKey, QStringLiteral("Icon.FileDocument"));
    EXPECT_EQ(product.TaglineKey, QStringLiteral("pdf.windowTagline"));
    EXPECT_EQ(product.DefaultFileType, QStringLiteral(".pdf"));
    EXPECT_EQ(product.AppName, QStringLiteral("vellix"));
    EXPECT_FALSE(product.VersionText().isEmpty());
}

TEST(PdfModuleTest, ItsTextsAreLoadedAfterTheShells)
{
    // Declared before the context so that it is destroyed after it: the folder has to outlive
    // whatever the context keeps there.
    QTemporaryDir root;
    auto context = quorin::ui::hosting::QuorinContext::Create(
        std::make_shared<PdfModule>(), root.path(), quorin::ui::hosting::InstanceRole::Secondary);
    // One key with the product's prefix and one without are read through the same localizer, so
    // loading either set of texts must leave the other readable.
    EXPECT_EQ(context->Localizer().Get(QStringLiteral("pdf.windowTagline")), QStringLiteral("PDF Workspace"));
    EXPECT_EQ(context->Localizer().Get(QStringLiteral("status.ready")), QStringLiteral("Ready"));
    context->Dispose();
}

} // namespace

namespace {

using lumivelle::PdfCommands::Row;
using vellix::testing::AppTestContext;

// Keeps the order of the pages, so comparing the result with a list checks their order as well as
// their presence.
QStringList Ids(const QList<quorin::ui::shell::PageViewModel *> &pages)
{
    QStringList ids;
    for (const auto *page : pages) {
        ids.append(page->Id());
    }
    return ids;
}

TEST(PdfModuleTest, CreatesTheWorkspacePagesAndListsOnlyThoseWithAView)
{
    AppTestContext app;
    const QList<quorin::ui::shell::PageViewModel *> pages = app.Shell->Pages()->Items();
    EXPECT_EQ(Ids(pages),
        (QStringList {QStringLiteral("welcome"), QStringLiteral("reader"), QStringLiteral("organize"),
            QStringLiteral("pdf-batch"), QStringLiteral("pdf-compare")}));
    for (const auto *page : pages) {
        SCOPED_TRACE(page->Id().toStdString());
        EXPECT_EQ(page->NavigationGroupKey(), QStringLiteral("nav.workspace"));
        // A page without a view is still created and stays in the list above; it is only kept out
        // of the navigation.
        EXPECT_EQ(page->ShowInNavigation(), PdfModule::HasView(*page));
    }
    EXPECT_TRUE(pages.at(0)->ShowInNavigation());
    EXPECT_FALSE(app.PageOf<lumivelle::ReaderPageViewModel>()->IsSecondary());
}

TEST(PdfModuleTest, StartsTheDocumentWorkerOnlyOnceTheWindowShows)
{
    // Shared, so the count lives as long as any copy of the starter that holds it, and atomic, so
    // it can be read here whichever thread calls the starter.
    const auto starts = std::make_shared<std::atomic<int>>(0);
    AppTestContext app([starts, start = quorin::pdfengine::worker::PdfWorkerStarters::InProcess()] {
        ++*starts;
        return start();
    });
    EXPECT_EQ(starts->load(), 0); // building the pages starts no worker: the first frame must not wait for one
    app.Module->OnFirstFrame();
    // The start may come after OnFirstFrame has returned, so the count is polled. It is compared
    // with exactly 1: a count that had already gone to 2 would never match, and the wait would
    // fail.
    EXPECT_TRUE(vellix::testing::RunUntil([&starts] { return starts->load() == 1; }));
}

TEST(PdfModuleTest, CommandsNeedThePagesFirst)
{
    QTemporaryDir root;
    auto module = std::make_shared<PdfModule>();
    auto context
        = quorin::ui::hosting::QuorinContext::Create(module, root.path(), quorin::ui::hosting::InstanceRole::Secondary);
    // A try block instead of EXPECT_THROW, because the message is checked too. An exception of
    // another type is not caught here and fails the test.
    try {
        (void)module->CreateCommands(*context);
        ADD_FAILURE() << "commands were created before the pages";
    } catch (const quorin::core::InvalidOperationException &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Pages must be created before commands."));
    }
    context->Dispose();
}

TEST(PdfModuleTest, EveryCommandHasATitleAndAGestureQtUnderstands)
{
    AppTestContext app;
    // Shared by both loops below. Gestures may be null, since a command need not have a key, and
    // those are skipped; the title key is required.
    const auto expectSound = [&app](const char *titleKey, std::initializer_list<const char *> gestures) {
        EXPECT_TRUE(app.Context->Localizer().HasKey(QString::fromLatin1(titleKey)));
        for (const char *gesture : gestures) {
            if (gesture != nullptr) {
                EXPECT_TRUE(quorin::ui::shell::ShellCommand::ParseGesture(QString::fromLatin1(gesture)));
            }
        }
    };
    const auto rows = lumivelle::PdfCommands::Rows();
    // The one row is pdf.organize, which the next test puts at the head of its expected list.
    // Adding a row means changing both places.
    EXPECT_EQ(rows.size(), 1U);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Id);
        expectSound(row.TitleKey, {row.Gesture, row.AlternateGesture});
    }
    // The reader's features declare the rest.
    for (const auto *feature : app.PageOf<lumivelle::ReaderPageViewModel>()->Features()) {
        for (const auto &declaration : feature->Declarations()) {
            if (declaration.Id != nullptr) {
                SCOPED_TRACE(declaration.Id);
                expectSound(declaration.TitleKey, {declaration.Gesture, declaration.AlternateGesture});
            }
        }
    }
}

// Only commands whose work exists are offered: the reader opens and closes documents, switches its panels
// and prints; navigation, search and the rest join with their work.
TEST(PdfModuleTest, OffersTheCommandsWhoseWorkExists)
{
    AppTestContext app;
    QStringList product;
    const quorin::ui::shell::ShellCommand *open = nullptr;
    for (const auto *command : app.Shell->Commands()) {
        // The prefix separates the product's commands from the others the window holds, which
        // would otherwise upset the exact comparison below.
        if (command->Id().startsWith(QStringLiteral("pdf."))) {
            product.append(command->Id());
        }
        if (command->Id() == QStringLiteral("pdf.open")) {
            open = command;
        }
    }
    // The application's own rows, then the features' commands in the order they declare them.
    QStringList expected {QStringLiteral("pdf.organize")};
    for (const auto *feature : app.PageOf<lumivelle::ReaderPageViewModel>()->Features()) {
        for (const auto &declaration : feature->Declarations()) {
            if (declaration.Id != nullptr) {
                expected.append(QString::fromLatin1(declaration.Id));
            }
        }
    }
    // Compares whole lists, so a command that is absent, repeated or out of order fails.
    EXPECT_EQ(product, expected);
    // The expected list is built from the declarations themselves, so a declaration that was
    // dropped would vanish from both sides unnoticed. These fixed ids catch that.
    for (const char *id : {"pdf.open", "pdf.close", "pdf.closeAll", "pdf.openInNewWindow", "pdf.organizeCurrent",
             "pdf.print", "pdf.zoomIn", "pdf.rotatePagesRight", "pdf.undo", "pdf.new"}) {
        EXPECT_TRUE(product.contains(QString::fromLatin1(id))) << id;
    }
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->Title(), QStringLiteral("Open PDF…"));
    EXPECT_EQ(open->GestureText(), QStringLiteral("Ctrl+O"));
}

// A feature's palette entry runs its command as the palette row did: opening, the version history, the search
// box and certificate signing show the reader first, zooming leaves the page shown as it is, and the content
// entries wait for a selected object.
TEST(PdfModuleTest, AFeaturesPaletteEntryShowsTheReaderOnlyWhenItsCommandAsksForIt)
{
    AppTestContext app;
    auto *reader = app.PageOf<lumivelle::ReaderPageViewModel>();
    auto *welcome = app.PageOf<lumivelle::WelcomePageViewModel>();
    ASSERT_TRUE(reader->ShowInNavigation());
    // Looks the entry up afresh on each call. A lambda that returns a value cannot use ASSERT, so
    // it records a failure and returns null, and callers assert before they use the result.
    const auto entry = [&app](const QString &id) -> quorin::ui::shell::ShellCommand * {
        for (auto *command : app.Shell->Commands()) {
            if (command->Id() == id) {
                return command;
            }
        }
        ADD_FAILURE() << "no entry " << id.toStdString();
        return nullptr;
    };

    for (const char *id : {"pdf.zoomIn", "pdf.print", "pdf.thumbnails"}) {
        SCOPED_TRACE(id);
        // Selected again in every round, so that each entry is judged from the welcome page and
        // not from where the previous one left the window.
        app.Shell->SetSelectedPage(welcome);
        ASSERT_NE(entry(QString::fromLatin1(id)), nullptr);
        EXPECT_TRUE(entry(QString::fromLatin1(id))->TryExecute());
        EXPECT_EQ(app.Shell->SelectedPage(), welcome);
    }
    for (const char *id :
        {"pdf.open", "pdf.history", "pdf.find", "pdf.present", "pdf.bookmarks", "pdf.signWithCertificate"}) {
        SCOPED_TRACE(id);
        app.Shell->SetSelectedPage(welcome);
        ASSERT_NE(entry(QString::fromLatin1(id)), nullptr);
        EXPECT_TRUE(entry(QString::fromLatin1(id))->TryExecute());
        // Checked straight after TryExecute with no waiting, so the switch to the reader has to
        // happen within that call.
        EXPECT_EQ(app.Shell->SelectedPage(), reader);
    }
    for (const char *id : {"pdf.editContentText", "pdf.replaceContentImage"}) {
        SCOPED_TRACE(id);
        ASSERT_NE(entry(QString::fromLatin1(id)), nullptr);
        // No document is open in this test, so no object can be selected and the entries must
        // refuse to run.
        EXPECT_FALSE(entry(QString::fromLatin1(id))->TryExecute());
    }
}

TEST(PdfModuleTest, TheWelcomeReaderOrganizerAndBatchViewsAreRegisteredAndBuild)
{
    // The views read their brushes and metrics from the current theme, as in the application.
    const vellix::testing::CurrentTheme theme;
    AppTestContext app;
    quorin::ui::shell::ViewRegistry views;
    app.Module->RegisterViews(views);
    QQmlEngine engine;
    quorin::ui::ConfigureQmlEngine(engine);
    // The element type is spelled out because the four pointers have different types, from which a
    // plain braced list could not deduce one.
    for (QObject *page : std::initializer_list<QObject *> {app.PageOf<lumivelle::WelcomePageViewModel>(),
             app.PageOf<lumivelle::ReaderPageViewModel>(), app.PageOf<lumivelle::organizer::OrganizerPageViewModel>(),
             app.PageOf<lumivelle::batch::BatchPageViewModel>()}) {
        SCOPED_TRACE(page->metaObject()->className());
        ASSERT_TRUE(views.Match(page));
        // The view is owned here and destroyed at the end of each round, before the engine that
        // built it.
        const std::unique_ptr<QObject> view(views.Build(engine, page));
        ASSERT_NE(view, nullptr);
        // The view must be bound to the very page it was built for, not to another object of the
        // same type.
        EXPECT_EQ(view->property("viewModel").value<QObject *>(), page);
    }
}

} // namespace
