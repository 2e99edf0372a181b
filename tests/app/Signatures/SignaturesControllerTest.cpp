/*
 * Checks how creating, forgetting and choosing signatures and stamps changes the list on disk, the
 * pending item and the selected mark tool. A test first sets the answer that the editor or file
 * dialog will give, then runs a command looked up by name and reads the outcome. The presenter
 * installed by the fixture applies that answer to the editor's model in place of a window, so the
 * answer has to be set before the command starts. Saved signatures are read back through a second
 * store opened on the same folder, which shows what was really written.
 */
#include "app/Signatures/SignaturesController.h"
#include "app/HandSignatures/HandSignature.h"
#include "app/HandSignatures/SignatureStore.h"
#include "app/HandSignatures/SignatureViewModel.h"
#include "app/Marks/MarksController.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Reader/StampChoice.h"
#include "app/Reader/Stamps/SignatureDesk.h"
#include "platform/core/logging/Logging.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/support/TestSupport.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellViewModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using lumivelle::ReaderPageViewModel;
using lumivelle::reader::MarkTool;
using lumivelle::signing::HandSignature;
using lumivelle::signing::SignatureViewModel;
using quorin::pdfengine::PdfMarkKind;
using vellix::testing::AwaitInTest;

namespace {

// The reader's saved signatures and what it makes pending, over a scripted worker; the editor is answered
// by a user who draws or types and chooses whether to keep the signature.
class SignaturesControllerTest : public ::testing::Test
{
protected:
    SignaturesControllerTest()
    {
        m_app.Context->SetDialogs(m_dialogs);
        // Handles the events queued while the members were built, so that they do not run in the
        // middle of a test.
        QCoreApplication::processEvents();
        // The lambda reads m_answer when the editor is asked for, not now, so a test can change
        // the answer between two calls of Create. With no answer set, the model is left untouched.
        m_reader.Signatures()->Signatures().SetPresenter([this](SignatureViewModel *model) -> QCoro::Task<> {
            if (m_answer) {
                m_answer(*model);
            }
            co_return;
        });
    }

    // The editor's next answer: the name typed, kept for next time when remember is set.
    void AnswerTyped(const QString &name, bool remember = true)
    {
        // Name and flag are captured by value because the answer runs after this method has
        // returned. The use command comes last, once mode, name and flag are in place.
        m_answer = [name, remember](SignatureViewModel &model) {
            model.SetModeIndex(1);
            model.SetTypedName(name);
            model.SetRemember(remember);
            model.UseCommand()->Execute();
        };
    }

    // Waits until the whole command has finished, presenter included, so callers can check results
    // on the next line.
    void Create()
    {
        AwaitInTest(
            qobject_cast<quorin::ui::AsyncRelayCommand *>(m_reader.Signatures()->Command("createSignatureCommand"))
                ->ExecuteAsync());
    }

    // A fresh store has nothing in memory from the controller, so its list comes from the folder
    // alone.
    [[nodiscard]] std::vector<HandSignature> Stored() const
    {
        lumivelle::signing::SignatureStore store(
            QDir(m_app.Context->Paths().Data()).filePath(QStringLiteral("pdf")), quorin::core::NullLogger());
        return store.Load();
    }

    // Keeps the order of the signatures, so comparing the result also checks which one comes
    // first.
    [[nodiscard]] QStringList Texts(const std::vector<HandSignature> &signatures) const
    {
        QStringList texts;
        for (const HandSignature &signature : signatures) {
            texts.append(signature.Text);
        }
        return texts;
    }

    [[nodiscard]] QStringList Warnings() const
    {
        QStringList messages;
        for (const auto *item : m_app.Shell->Notifications()->Items()) {
            if (item->Severity() == quorin::ui::shell::NotificationSeverity::Warning) {
                messages.append(item->Message());
            }
        }
        return messages;
    }

    vellix::testing::AppTestContext m_app;
    std::shared_ptr<vellix::testing::FakePdfWorkerClient> m_client = vellix::testing::FakePdfWorkerClient::Create();
    std::shared_ptr<vellix::testing::ScriptedDialogService> m_dialogs
        = std::make_shared<vellix::testing::ScriptedDialogService>();
    // Declared after the context and the client because its initialiser uses both; members are
    // destroyed in reverse order, so the reader also goes before them.
    ReaderPageViewModel m_reader {*m_app.Context, m_client, false};
    // Stays set after use, so a repeated Create gets the same answer until a test replaces it.
    std::function<void(SignatureViewModel &)> m_answer;
};

TEST_F(SignaturesControllerTest, ACreatedSignatureIsSavedFirstAndMadePending)
{
    AnswerTyped(QStringLiteral("Ann"));
    Create();
    AnswerTyped(QStringLiteral("Bob"));
    Create();

    // Bob was created second and is expected first: the newest signature leads the list.
    EXPECT_EQ(Texts(Stored()), QStringList({QStringLiteral("Bob"), QStringLiteral("Ann")}));
    EXPECT_TRUE(m_reader.Signatures()->HasSavedSignatures());
    EXPECT_EQ(m_reader.Signatures()->SavedSignaturesList().size(), 2);
    EXPECT_EQ(m_reader.Marks()->Tool(), MarkTool::Signature);
    ASSERT_TRUE(m_reader.Signatures()->Signatures().PendingSignature().has_value());
    EXPECT_EQ(m_reader.Signatures()->Signatures().PendingSignature()->Text, QStringLiteral("Bob"));
}

TEST_F(SignaturesControllerTest, AnEleventhSignatureDropsTheOldestAndForgettingRewritesTheRest)
{
    for (int i = 1; i <= 11; ++i) {
        AnswerTyped(QStringLiteral("Name %1").arg(i));
        Create();
    }
    std::vector<HandSignature> stored = Stored();
    // Ten are kept. After Name 1 to Name 11 the list runs from Name 11 down to Name 2, and Name 1
    // has dropped off the end.
    ASSERT_EQ(stored.size(), 10u);
    EXPECT_EQ(stored.front().Text, QStringLiteral("Name 11"));
    EXPECT_EQ(stored.back().Text, QStringLiteral("Name 2"));

    // Index 2 in newest-first order is Name 9, after Name 11 and Name 10. The entry itself is
    // passed to the command to say which one to forget.
    const QVariant third = m_reader.Signatures()->SavedSignaturesList().at(2);
    AwaitInTest(qobject_cast<quorin::ui::AsyncRelayCommand *>(m_reader.Signatures()->Command("forgetSignatureCommand"))
                    ->ExecuteAsync(third));

    // The earlier vector is a copy from before the removal, so the list has to be loaded again.
    stored = Stored();
    ASSERT_EQ(stored.size(), 9u);
    EXPECT_FALSE(Texts(stored).contains(QStringLiteral("Name 9")));
    EXPECT_EQ(m_reader.Signatures()->SavedSignaturesList().size(), 9);
}

TEST_F(SignaturesControllerTest, WithoutRememberTheSignatureIsPlacedButNotKept)
{
    AnswerTyped(QStringLiteral("Ann"), false);
    Create();
    EXPECT_TRUE(Stored().empty());
    EXPECT_FALSE(m_reader.Signatures()->HasSavedSignatures());
    // Pending and saved are separate: the signature can still be placed although nothing was
    // stored.
    EXPECT_TRUE(m_reader.Signatures()->Signatures().PendingSignature().has_value());
}

TEST_F(SignaturesControllerTest, ACancelledEditorChangesNothing)
{
    m_answer = [](SignatureViewModel &model) { model.CancelCommand()->Execute(); };
    Create();
    // Looks for the file itself, because an empty loaded list would not tell a missing file from
    // one written with no entries.
    EXPECT_FALSE(QFile::exists(QDir(m_app.Context->Paths().Data()).filePath(QStringLiteral("pdf/signatures.json"))));
    EXPECT_NE(m_reader.Marks()->Tool(), MarkTool::Signature);
    EXPECT_FALSE(m_reader.Signatures()->Signatures().PendingSignature().has_value());
}

TEST_F(SignaturesControllerTest, ChoosingAStampReplacesAPendingSignatureAndAnotherToolDropsIt)
{
    AnswerTyped(QStringLiteral("Ann"), false);
    Create();
    // This command is not asynchronous, so its effects can be checked without waiting.
    qobject_cast<quorin::ui::RelayCommand *>(m_reader.Signatures()->Command("useStampCommand"))
        ->Execute(QVariant::fromValue(lumivelle::reader::StampChoice::ReadyMade().front()));

    EXPECT_FALSE(m_reader.Signatures()->Signatures().PendingSignature().has_value());
    ASSERT_TRUE(m_reader.Signatures()->Signatures().PendingStamp().has_value());
    EXPECT_EQ(m_reader.Signatures()->Signatures().PendingStamp()->Kind, PdfMarkKind::TextBox);
    EXPECT_EQ(m_reader.Signatures()->Signatures().PendingStamp()->Text, QStringLiteral("APPROVED"));
    // Stamps are placed with the same tool as signatures, so the tool stays the same while the
    // pending item changes.
    EXPECT_EQ(m_reader.Marks()->Tool(), MarkTool::Signature);

    m_reader.Marks()->SetTool(MarkTool::Select);
    EXPECT_FALSE(m_reader.Signatures()->Signatures().PendingStamp().has_value());
}

TEST_F(SignaturesControllerTest, AStampPictureThatCannotBeReadIsRefusedWithAWarning)
{
    // The name has a picture's ending, so the refusal expected below cannot rest on the extension.
    const QString path = m_app.PlainFile(QStringLiteral("notes.png"));
    // Queued before the command runs, since the command asks for the file while it is executing.
    m_dialogs->OpenFilesAnswers.push_back({path});

    AwaitInTest(
        qobject_cast<quorin::ui::AsyncRelayCommand *>(m_reader.Signatures()->Command("chooseStampPictureCommand"))
            ->ExecuteAsync());

    EXPECT_EQ(Warnings(),
        QStringList({QStringLiteral("That file is not a picture Vellix can read, or it is larger than 20 MB.")}));
    EXPECT_FALSE(m_reader.Signatures()->Signatures().PendingStamp().has_value());
    EXPECT_NE(m_reader.Marks()->Tool(), MarkTool::Signature);
    // Stops the test here if no dialog was asked for, as front() on an empty list is undefined.
    ASSERT_FALSE(m_dialogs->Asked.empty());
    EXPECT_EQ(m_dialogs->Asked.front().Title, QStringLiteral("Choose a picture for the stamp"));
}

} // namespace
