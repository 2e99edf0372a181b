#pragma once

#include "app/PdfModule.h"
#include "engine/worker/PdfWorkerStarters.h"
#include "platform/storage/RecentItemsStore.h"
#include "tests/ui/shell/ShellDoubles.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/shell/ShellViewModel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace vellix::testing {

// The application as start-up builds it, in a temporary data root (or the one given, where runs before
// this one may have left their files): the PDF module (its documents served by an in-process worker
// unless another starter is given), the composition root with its real SQLite database, and the shell
// view model, which creates the module's pages and commands.
class AppTestContext
{
public:
    explicit AppTestContext(
        quorin::pdfengine::worker::PdfWorkerStarter starter = quorin::pdfengine::worker::PdfWorkerStarters::InProcess(),
        std::optional<QString> dataRoot = std::nullopt)
    {
        lumivelle::PdfModule::SetWorkerStarter(std::move(starter));
        Module = std::make_shared<lumivelle::PdfModule>();
        Context = quorin::ui::hosting::QuorinContext::Create(Module,
            dataRoot.value_or(Root.filePath(QStringLiteral("data"))), quorin::ui::hosting::InstanceRole::Secondary);
        Shell = std::make_unique<quorin::ui::shell::ShellViewModel>(*Context, TestFooterPages());
    }

    ~AppTestContext()
    {
        Shell.reset();
        Context->Dispose();
        lumivelle::PdfModule::SetWorkerStarter(lumivelle::PdfModule::DefaultWorkerStarter());
    }

    AppTestContext(const AppTestContext &) = delete;
    AppTestContext &operator=(const AppTestContext &) = delete;

    template<typename Page>
    [[nodiscard]] Page *PageOf() const
    {
        for (quorin::ui::shell::PageViewModel *page : Shell->AllPages()) {
            if (auto *typed = qobject_cast<Page *>(page)) {
                return typed;
            }
        }
        ADD_FAILURE() << "no page of type " << Page::staticMetaObject.className();
        return nullptr;
    }

    // A one-page PDF of the given name in the temporary folder; its page shows the name.
    [[nodiscard]] QString Pdf(const QString &name) const;
    // A PDF of pageCount pages in the temporary folder whose pages read "Page 1", "Page 2" ….
    [[nodiscard]] QString PagesPdf(const QString &name, int pageCount) const;

    // A file of the given name in the temporary folder (its content is not a PDF).
    [[nodiscard]] QString PlainFile(const QString &name) const
    {
        const QString path = Root.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        return path;
    }

    QTemporaryDir Root;
    std::shared_ptr<lumivelle::PdfModule> Module;
    std::unique_ptr<quorin::ui::hosting::QuorinContext> Context;
    std::unique_ptr<quorin::ui::shell::ShellViewModel> Shell;
};

// Recent entries written with a clock the test moves: each entry one minute after the previous one, so
// the store's order is the order of writing.
class RecentFilesWriter
{
public:
    explicit RecentFilesWriter(const AppTestContext &app)
        : m_store(app.Context->Database(), [this] { return m_now; })
    { }

    void Add(const QString &path, bool favorite = false)
    {
        m_now = m_now.addSecs(60);
        const QString kind = QString::fromLatin1(quorin::storage::RecentItemsStore::FileKind);
        m_store.Touch(kind, path);
        if (favorite) {
            m_store.SetFavorite(kind, path, true);
        }
    }

private:
    QDateTime m_now = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
    quorin::storage::RecentItemsStore m_store;
};

} // namespace vellix::testing
