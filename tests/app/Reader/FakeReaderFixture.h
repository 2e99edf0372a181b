#pragma once

#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Tabs/TabsController.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace vellix::testing {

// A reader of a secondary window over the scripted worker, its dialogs answered by script, for the tests of
// the reader's features.
class FakeReaderFixture : public ::testing::Test
{
protected:
    FakeReaderFixture()
    {
        m_app.Context->SetDialogs(m_dialogs);
        QCoreApplication::processEvents(); // the readers finish their start
    }

    // Opens the scripted document under name in a new tab of the reader, selected.
    lumivelle::reader::PdfTabViewModel *Open(const QString &name, FakeDocument script)
    {
        const QString path = m_app.PlainFile(name);
        m_client->AddDocument(path, std::move(script));
        return AwaitInTest(m_reader.TabsFeature()->OpenPathAsync(path, std::nullopt, true));
    }

    AppTestContext m_app;
    std::shared_ptr<FakePdfWorkerClient> m_client = FakePdfWorkerClient::Create();
    std::shared_ptr<ScriptedDialogService> m_dialogs = std::make_shared<ScriptedDialogService>();
    lumivelle::ReaderPageViewModel m_reader {*m_app.Context, m_client, true};
};

} // namespace vellix::testing
