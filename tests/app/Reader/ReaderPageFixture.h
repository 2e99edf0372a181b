/*
 * Gives reader tests a main reader and a welcome page over a scripted worker and scripted dialogs,
 * so no real PDF is parsed. A test registers a document under a path, opens it through the
 * reader's tabs, and then reads back what the worker was asked to open, which errors the shell
 * shows and which session was stored. The constructor lets start-up work finish before the test
 * body begins.
 */
#pragma once

#include "app/PdfModule.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Tabs/TabsController.h"
#include "app/Welcome/WelcomePageViewModel.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/support/TestSupport.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellViewModel.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vellix::testing {

// The module's own reader and the one under test both restore at start; letting both finish first keeps
// their session writes out of the test.
inline void FinishStartUp()
{
    // Runs what is already queued, so the readers must exist before this call.
    QCoreApplication::processEvents();
}

// File names without their folders, in the order of the given tabs, so that tests need not know
// where the files lie.
inline QStringList Paths(const QList<lumivelle::reader::PdfTabViewModel *> &tabs)
{
    QStringList paths;
    for (const lumivelle::reader::PdfTabViewModel *tab : tabs) {
        paths.append(QFileInfo(tab->Path()).fileName());
    }
    return paths;
}

// A reader over the scripted worker, with the welcome page that hands it its files.
class ReaderPageFixture : public ::testing::Test
{
protected:
    ReaderPageFixture()
    {
        m_app.Context->SetDialogs(m_dialogs);
        FinishStartUp();
    }

    // Registers the document with the worker under the path it returns; without a document given,
    // it has three pages.
    QString Script(const QString &name, FakeDocument document = FakeDocument::WithPages(3))
    {
        const QString path = m_app.PlainFile(name);
        m_client->AddDocument(path, std::move(document));
        return path;
    }

    lumivelle::reader::PdfTabViewModel *Open(lumivelle::ReaderPageViewModel &reader, const QString &name)
    {
        return AwaitInTest(reader.TabsFeature()->OpenPathAsync(Script(name), std::nullopt, true));
    }

    // The full paths the worker was asked to open, in call order, unlike Paths, which gives bare
    // names.
    [[nodiscard]] QStringList Opened() const
    {
        QStringList paths;
        for (const auto &call : m_client->Opens()) {
            paths.append(call.Path);
        }
        return paths;
    }

    [[nodiscard]] std::vector<std::pair<QString, QString>> Errors() const
    {
        std::vector<std::pair<QString, QString>> errors;
        for (const auto *item : m_app.Shell->Notifications()->Items()) {
            if (item->IsError()) {
                errors.emplace_back(item->Title(), item->Message());
            }
        }
        return errors;
    }

    [[nodiscard]] std::optional<QString> StoredSession() const
    {
        return m_app.Context->State().GetText(QStringLiteral("pdf.session"));
    }

    // Declaration order matters: the reader is built from the context and the client, and the
    // welcome page from the reader; destruction runs in reverse.
    AppTestContext m_app;
    std::shared_ptr<FakePdfWorkerClient> m_client = FakePdfWorkerClient::Create();
    std::shared_ptr<ScriptedDialogService> m_dialogs = std::make_shared<ScriptedDialogService>();
    lumivelle::ReaderPageViewModel m_reader {*m_app.Context, m_client, false};
    lumivelle::WelcomePageViewModel m_welcome {*m_app.Context, lumivelle::ForWelcome(m_reader)};
};

} // namespace vellix::testing
