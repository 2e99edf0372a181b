#pragma once

#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/support/WorkerProcessTest.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellViewModel.h"

#include <QCoreApplication>
#include <QStringList>

#include <memory>

namespace vellix::testing {

// A reader over a real worker process, with scripted dialogs, as at a start once its restore has finished.
// Its tabs close their documents in the worker before the worker goes.
class ReaderWorkerFixture : public WorkerProcessTest
{
protected:
    void SetUp() override
    {
        WorkerProcessTest::SetUp();
        m_app = std::make_unique<AppTestContext>();
        m_app->Context->SetDialogs(m_dialogs);
        QCoreApplication::processEvents();
        m_reader = std::make_unique<lumivelle::ReaderPageViewModel>(*m_app->Context, m_client, false);
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        for (lumivelle::reader::PdfTabViewModel *tab : m_reader->Tabs()) {
            AwaitInTest(tab->DisposeAsync());
        }
        m_reader.reset();
        m_app.reset();
        WorkerProcessTest::TearDown();
    }

    // The error notifications as "title | message", oldest first.
    [[nodiscard]] QStringList Errors() const
    {
        QStringList messages;
        for (const auto *item : m_app->Shell->Notifications()->Items()) {
            if (item->IsError()) {
                messages.append(item->Title() + QStringLiteral(" | ") + item->Message());
            }
        }
        return messages;
    }

    std::shared_ptr<ScriptedDialogService> m_dialogs = std::make_shared<ScriptedDialogService>();
    std::unique_ptr<AppTestContext> m_app;
    std::unique_ptr<lumivelle::ReaderPageViewModel> m_reader;
};

} // namespace vellix::testing
