/*
 * Test doubles for running the shell without a real product, desktop or clock. ContextFixture
 * builds a context from a FakeModule over a temporary directory; the module hands out whatever
 * pages, commands and job handlers the test has put into it. TestPage and FakeDialogService record
 * what they are asked and give preset answers, and ManualTimer holds delayed work until the test
 * advances its time. Their coroutines finish without suspending, so an answer is ready as soon as
 * the call returns.
 */
#pragma once

#include "platform/core/ProductInfo.h"
#include "ui/RelayCommand.h"
#include "ui/hosting/IProductModule.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/DelayedCall.h"
#include "ui/services/IDialogService.h"
#include "ui/shell/PageViewModel.h"
#include "ui/shell/ShellCommand.h"
#include "ui/shell/ShellViewModel.h"

#include <QPointer>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace vellix::testing {

// A page that records what the shell asks of it and answers drops and closing as told.
class TestPage : public quorin::ui::shell::PageViewModel
{
    Q_OBJECT

public:
    // The journal is not owned and must outlive the page; null turns logging off. Pages that share
    // one journal show the order of calls between them. The id also forms the second base
    // argument, so "jobs" gives "page.jobs".
    TestPage(const QString &id, std::optional<QString> group = std::nullopt, QStringList *journal = nullptr)
        : PageViewModel(id, QStringLiteral("page.") + id, QStringLiteral("Icon.Info"))
        , m_journal(journal)
    {
        SetNavigationGroupKey(std::move(group));
    }

    // Set by the test and read afresh at each call, so an answer can change between two questions.
    bool TakesDrops = false;
    bool AllowsClose = true;
    int DropOffers = 0;
    int CloseQuestions = 0;

    // The document the page shows, as the window title names it; empty for none.
    void SetDocument(const QString &title)
    {
        m_document = title;
        // The signal goes out even when the title is the same as before.
        Q_EMIT DocumentTitleChanged();
    }
    QString DocumentTitle() const override { return m_document; }

    void OnActivated() override { Log(QStringLiteral("activated ")); }
    void OnDeactivated() override { Log(QStringLiteral("deactivated ")); }
    QCoro::Task<bool> HandleFilesDroppedAsync(QStringList) override
    {
        ++DropOffers;
        Log(QStringLiteral("drop "));
        co_return TakesDrops;
    }
    QCoro::Task<bool> CanCloseAsync() override
    {
        ++CloseQuestions;
        co_return AllowsClose;
    }

protected:
    void OnLanguageChanged() override { Log(QStringLiteral("language ")); }

private:
    // The words passed in end with a space, so "activated " and the id "jobs" give the entry
    // "activated jobs".
    void Log(const QString &what)
    {
        if (m_journal != nullptr) {
            m_journal->append(what + Id());
        }
    }

    QStringList *m_journal;
    QString m_document;
};

// A product with the pages and commands a test gives it.
class FakeModule : public quorin::ui::hosting::IProductModule
{
public:
    FakeModule()
    {
        m_product.Id = QStringLiteral("test-product");
        m_product.DisplayName = QStringLiteral("Testix");
        m_product.Version = quorin::core::Version{2, 5, 1};
    }

    // Product() returns the same object by reference, so a change made here shows in every later
    // read through it.
    quorin::core::ProductInfo &MutableProduct() { return m_product; }
    // Pages and commands are handed over as unique_ptr and can be given away only once, so the
    // test supplies functions that build new ones for each call.
    std::function<std::vector<std::unique_ptr<quorin::ui::shell::PageViewModel>>()> Pages;
    std::function<std::vector<std::unique_ptr<quorin::ui::shell::ShellCommand>>()> Commands;
    std::vector<std::shared_ptr<quorin::jobs::IJobHandler>> Handlers;
    // Counts calls to CreatePages(), not pages; a call that returns none counts too.
    int PagesCreated = 0;

    const quorin::core::ProductInfo &Product() const override { return m_product; }
    QString StringsAssembly() const override { return {}; }
    std::vector<quorin::storage::Migration> Migrations() const override { return {}; }
    std::vector<std::shared_ptr<quorin::jobs::IJobHandler>> JobHandlers() const override { return Handlers; }
    std::vector<std::unique_ptr<quorin::ui::shell::PageViewModel>> CreatePages(
        quorin::ui::hosting::QuorinContext &) override
    {
        ++PagesCreated;
        // Calling an empty std::function throws, so a test that sets no Pages gets an empty list
        // instead.
        return Pages ? Pages() : std::vector<std::unique_ptr<quorin::ui::shell::PageViewModel>>{};
    }
    void RegisterViews(quorin::ui::shell::ViewRegistry &) override {}
    std::vector<std::unique_ptr<quorin::ui::shell::ShellCommand>> CreateCommands(
        quorin::ui::hosting::QuorinContext &) override
    {
        return Commands ? Commands() : std::vector<std::unique_ptr<quorin::ui::shell::ShellCommand>>{};
    }

private:
    quorin::core::ProductInfo m_product;
};

// Footer pages standing in for the real Jobs, Settings and About pages.
inline quorin::ui::shell::FooterPageFactory TestFooterPages(QStringList *journal = nullptr)
{
    // The returned factory keeps the id as a bare pointer, which holds because string literals
    // live as long as the program. A journal passed in must outlive the pages made later.
    auto make = [journal](const char *id) {
        return [journal, id](quorin::ui::hosting::QuorinContext &) -> std::unique_ptr<quorin::ui::shell::PageViewModel> {
            return std::make_unique<TestPage>(QString::fromLatin1(id), std::nullopt, journal);
        };
    };
    return {.Jobs = make("jobs"), .Settings = make("settings"), .About = make("about")};
}

// Time that moves only when the test says so.
class ManualTimer
{
public:
    // The returned function captures this timer, so the timer must stay in place and outlive
    // whoever schedules through it.
    [[nodiscard]] quorin::ui::services::DelayedCall Call()
    {
        return [this](QObject *context, std::chrono::milliseconds delay, std::function<void()> work) {
            // The due time is absolute: at 2 s, a delay of 5 s is due at 7 s, however many steps
            // Advance() takes to get there.
            m_pending.push_back({m_now + delay, QPointer(context), std::move(work)});
        };
    }

    void Advance(std::chrono::milliseconds by)
    {
        m_now += by;
        std::vector<Pending> due;
        // Due work is moved out before it runs, because it may schedule more and so change
        // m_pending. Work added that way waits for the next Advance(), even with no delay. Calls
        // that are due together run in the order they were queued, not by due time.
        std::erase_if(m_pending, [&](Pending &pending) {
            if (pending.At <= m_now) {
                due.push_back(std::move(pending));
                return true;
            }
            return false;
        });
        for (Pending &pending : due) {
            // The pointer turns null when its object is destroyed, so work for an object that has
            // gone is dropped. Work scheduled with a null context never runs.
            if (pending.Context) {
                pending.Work();
            }
        }
    }

    // Includes work whose context has already gone, until its time comes.
    [[nodiscard]] std::size_t PendingCount() const { return m_pending.size(); }

private:
    struct Pending {
        std::chrono::milliseconds At;
        QPointer<QObject> Context;
        std::function<void()> Work;
    };
    std::chrono::milliseconds m_now{0};
    std::vector<Pending> m_pending;
};

// A desktop with a clipboard and a file manager that only remember what they were asked.
class FakeDialogService : public quorin::ui::services::IDialogService
{
public:
    // nullopt is a clipboard with nothing on it, as distinct from one that holds an empty text.
    std::optional<QString> Clipboard;
    QStringList Revealed;
    QStringList OpenedFolders;
    // Questions are declined unless the test says otherwise.
    bool ConfirmAnswer = false;
    QStringList ConfirmMessages;
    QStringList ConfirmTexts; // title, confirm text and cancel text of every question, joined by "|"

    QCoro::Task<QStringList> OpenFilesAsync(QString, bool, std::optional<std::vector<quorin::ui::services::FileFilter>>) override
    {
        // The file and folder pickers answer as if the user had cancelled.
        co_return QStringList();
    }
    QCoro::Task<std::optional<QString>> OpenFolderAsync(QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> SaveFileAsync(
        QString, QString, std::optional<std::vector<quorin::ui::services::FileFilter>>) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<bool> ConfirmAsync(QString title, QString message, QString confirmText, QString cancelText) override
    {
        ConfirmMessages.append(message);
        // A question titled "Cancel all jobs?" is kept as "Cancel all jobs?|Cancel all jobs|Keep
        // running", so one comparison covers the title and both buttons.
        ConfirmTexts.append(QStringList{title, confirmText, cancelText}.join(u'|'));
        co_return ConfirmAnswer;
    }
    QCoro::Task<quorin::ui::services::DialogChoice> ChooseAsync(QString, QString, QString, QString, QString) override
    {
        co_return quorin::ui::services::DialogChoice::Cancel;
    }
    QCoro::Task<> RevealFileInSystemAsync(QString path) override
    {
        Revealed.append(path);
        co_return;
    }
    QCoro::Task<std::optional<QString>> PromptAsync(QString, QString, QString) override { co_return std::nullopt; }
    QCoro::Task<> CopyTextAsync(QString text) override
    {
        Clipboard = text;
        co_return;
    }
    QCoro::Task<std::optional<QString>> GetClipboardTextAsync() override
    {
        // QCoro 0.8 moves from what co_return names, so hand it a copy rather than the member.
        std::optional<QString> text = Clipboard;
        co_return text;
    }
    QCoro::Task<> ClearClipboardAsync() override
    {
        Clipboard.reset();
        co_return;
    }
    QCoro::Task<> OpenFolderInSystemAsync(QString path) override
    {
        OpenedFolders.append(path);
        co_return;
    }
    QCoro::Task<> ShowDialogAsync(QObject *) override { co_return; }
};

// A composition root over a private data root, built the way start-up builds it for the primary instance.
struct ContextFixture {
    // Declared before Context so that the directory is removed only after the context over it has
    // been destroyed.
    QTemporaryDir Root;
    std::shared_ptr<FakeModule> Module = std::make_shared<FakeModule>();
    std::unique_ptr<quorin::ui::hosting::QuorinContext> Context;

    // Kept apart from construction so that a test can check Root and fill Module first. A second
    // call builds the new context before the old one is released.
    void Create(quorin::ui::hosting::InstanceRole role = quorin::ui::hosting::InstanceRole::Primary)
    {
        Context = quorin::ui::hosting::QuorinContext::Create(Module, Root.path(), role);
    }
};

} // namespace vellix::testing
