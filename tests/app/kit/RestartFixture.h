#pragma once

#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "engine/worker/PdfWorkerStarters.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/app/kit/UnsavedWorkRun.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "ui/shell/NotificationItem.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>

namespace vellix::testing {

// Runs of the application one after another on one data root, as the start after a crash sees them: each
// run is the composition root, the shell and the reader over the given worker, with scripted dialogs, and
// it ends normally or as a crash ends it (its composition root never ends: the work folder stays, its lock
// goes).
class RestartFixture : public ::testing::Test
{
protected:
    explicit RestartFixture(quorin::pdfengine::worker::PdfWorkerStarter starter)
        : m_starter(std::move(starter))
    { }

    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    void TearDown() override { End(); }

    [[nodiscard]] QString DataRoot() const { return m_dir.filePath(QStringLiteral("data")); }
    [[nodiscard]] QString Recovery() const { return DataRoot() + QStringLiteral("/lumi-velle/recovery"); }
    [[nodiscard]] QStringList RunFolders() const { return UnsavedWorkRun::WorkFolders(Recovery()); }

    // A run on the data root. The user answers the start-up offers and password prompts as given; it returns
    // once the reader has acted on every answer (a restore keeps it busy) and shows that many tabs.
    void Start(std::deque<quorin::ui::services::DialogChoice> answers = {}, std::size_t tabs = 0,
        std::deque<std::optional<QString>> passwords = {})
    {
        m_dialogs = std::make_shared<ScriptedDialogService>();
        m_dialogs->ChoiceAnswers = std::move(answers);
        m_dialogs->PasswordAnswers = std::move(passwords);
        m_app = std::make_unique<AppTestContext>(m_starter, DataRoot());
        m_app->Context->SetDialogs(m_dialogs);
        m_reader = m_app->PageOf<lumivelle::ReaderPageViewModel>();
        ASSERT_NE(m_reader, nullptr);
        ASSERT_TRUE(RunUntil(
            [this, tabs] {
                return m_dialogs->ChoiceAnswers.empty() && m_dialogs->PasswordAnswers.empty() && !m_reader->IsBusy()
                    && static_cast<std::size_t>(m_reader->Tabs().size()) == tabs;
            },
            120000));
    }

    void Crash()
    {
        m_app->Context->Abandon();
        m_reader = nullptr;
        m_app.reset();
    }

    // The run ends normally: its documents close in the worker, and its work folder goes.
    void End()
    {
        if (m_reader != nullptr) {
            for (lumivelle::reader::PdfTabViewModel *tab : m_reader->Tabs()) {
                AwaitInTest(tab->DisposeAsync());
            }
        }
        m_reader = nullptr;
        m_app.reset();
    }

    // The error notifications as "title | message", newest first.
    [[nodiscard]] QStringList Errors() const
    {
        QStringList errors;
        for (const auto *item : m_app->Shell->Notifications()->Items()) {
            if (item->IsError()) {
                errors.append(item->Title() + QStringLiteral(" | ") + item->Message());
            }
        }
        return errors;
    }

    QTemporaryDir m_dir;
    quorin::pdfengine::worker::PdfWorkerStarter m_starter;
    std::shared_ptr<ScriptedDialogService> m_dialogs;
    std::unique_ptr<AppTestContext> m_app;
    lumivelle::ReaderPageViewModel *m_reader = nullptr;
};

} // namespace vellix::testing
