#pragma once

#include "app/Organizer/OrganizerPageViewModel.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "platform/core/filesystem/TempFileManager.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/kit/FakeDocumentScript.h"
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/app/kit/StringTables.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/commands/FeatureController.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellViewModel.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace vellix::testing {

// An organizer over the scripted worker, with scripted dialogs. Files are named by one letter ("a"):
// "/docs/a.pdf" of the given number of pages, and a card shows as that letter and its page number
// ("a1"), a blank card as "_".
class OrganizerModelFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { AddStringTables(); }

    void SetUp() override
    {
        m_worker = FakePdfWorkerClient::Create();
        m_dialogs = std::make_shared<ScriptedDialogService>();
        m_app = std::make_unique<AppTestContext>();
        m_app->Context->SetDialogs(m_dialogs);
        m_organizer
            = std::make_unique<lumivelle::organizer::OrganizerPageViewModel>(*m_app->Context, m_worker, nullptr);
    }

    void TearDown() override
    {
        EXPECT_TRUE(RunUntil([this] { return !m_organizer->IsRenderingThumbnails(); }));
        m_organizer.reset();
        m_app.reset();
    }

    // The declared command the view binds by name.
    [[nodiscard]] quorin::ui::RelayCommand *Plain(const char *name) const
    {
        return qobject_cast<quorin::ui::RelayCommand *>(m_organizer->Commands()->Command(name));
    }
    [[nodiscard]] quorin::ui::AsyncRelayCommand *Async(const char *name) const
    {
        return qobject_cast<quorin::ui::AsyncRelayCommand *>(m_organizer->Commands()->Command(name));
    }

    [[nodiscard]] static QString PathOf(const QString &letter) { return QStringLiteral("/docs/%1.pdf").arg(letter); }

    // Adds the file named letter with pages pages (scripted first when it is new).
    void Add(const QString &letter, int pages, quorin::pdfengine::PdfPageSize size = {612, 792})
    {
        if (!m_worker->HasDocument(PathOf(letter))) {
            m_worker->AddDocument(PathOf(letter), FakeDocument::WithPages(pages, size));
        }
        ASSERT_TRUE(AwaitInTest(m_organizer->AddFilesAsync({PathOf(letter)}, false)));
    }

    [[nodiscard]] static QString Name(const lumivelle::organizer::OrganizerPage &card)
    {
        if (card.IsBlank()) {
            return QStringLiteral("_");
        }
        return card.OriginNameText().left(1) + QString::number(card.OriginPage() + 1);
    }

    // The cards as "a1 a2 _ b1".
    [[nodiscard]] QString Order() const
    {
        QStringList names;
        for (const auto &card : m_organizer->Pages()) {
            names.append(Name(*card));
        }
        return names.join(u' ');
    }

    // The selected cards, as Order names them.
    [[nodiscard]] QString SelectedNames() const
    {
        QStringList names;
        for (const auto &card : m_organizer->Selected()) {
            names.append(Name(*card));
        }
        return names.join(u' ');
    }

    // Selects exactly the cards at these one-based positions.
    void Select(std::initializer_list<int> positions)
    {
        for (const auto &card : m_organizer->Pages()) {
            card->SetIsSelected(std::find(positions.begin(), positions.end(), card->Position()) != positions.end());
        }
        m_organizer->Refresh();
    }

    [[nodiscard]] lumivelle::organizer::OrganizerPage *Card(int position) const
    {
        return m_organizer->Pages().At(position - 1).get();
    }

    // The notifications of a severity as "title | message", oldest first.
    [[nodiscard]] QStringList Notices(quorin::ui::shell::NotificationSeverity severity) const
    {
        QStringList notices;
        for (const auto *item : m_app->Shell->Notifications()->Items()) {
            if (item->Severity() == severity) {
                notices.append(item->Title() + QStringLiteral(" | ") + item->Message());
            }
        }
        return notices;
    }

    std::shared_ptr<FakePdfWorkerClient> m_worker = FakePdfWorkerClient::Create();
    std::shared_ptr<ScriptedDialogService> m_dialogs = std::make_shared<ScriptedDialogService>();
    std::unique_ptr<AppTestContext> m_app;
    std::unique_ptr<lumivelle::organizer::OrganizerPageViewModel> m_organizer;
};

} // namespace vellix::testing
