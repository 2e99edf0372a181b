#pragma once

#include "platform/core/ProductInfo.h"
#include "platform/core/settings/AppSettings.h"
#include "platform/storage/QuorinDatabase.h"

#include <QString>

#include <memory>
#include <vector>

namespace quorin::ui::shell {
class PageViewModel;
class ShellCommand;
class ViewRegistry;
} // namespace quorin::ui::shell

namespace quorin::jobs {
class IJobHandler;
}

namespace quorin::ui::hosting {

class QuorinContext;

// What a product plugs into the shell. The shell calls the members in a fixed order: FirstScreenAwaitsContent
// as the start begins and OnStarting once the stored settings are read, before the window loads; Product, Migrations and StringsAssembly
// while the composition root is built; RegisterViews at start-up, before any page is
// shown; CreatePages from the shell view model's constructor (context.Shell() is already set, the dialog
// service is still the do-nothing one); CreateCommands after the pages and the shell's built-in commands.
// Each creating member is called exactly once.
class IProductModule
{
public:
    virtual ~IProductModule() = default;

    [[nodiscard]] virtual const core::ProductInfo &Product() const = 0;
    // The resource folder holding the product's Strings.<culture>.json tables (see StringResourceFolder);
    // loaded after the shell's own tables, so the product's keys win. Empty when the product has none.
    [[nodiscard]] virtual QString StringsAssembly() const = 0;
    // Applied after the platform's own migrations; may be empty.
    [[nodiscard]] virtual std::vector<storage::Migration> Migrations() const = 0;
    // The handlers of the product's job kinds, given to the job queue when the composition root is built.
    [[nodiscard]] virtual std::vector<std::shared_ptr<jobs::IJobHandler>> JobHandlers() const = 0;
    // The product's pages, in the order the sidebar lists them; the shell takes ownership.
    [[nodiscard]] virtual std::vector<std::unique_ptr<shell::PageViewModel>> CreatePages(QuorinContext &context) = 0;
    virtual void RegisterViews(shell::ViewRegistry &views) = 0;
    // Added after the shell's built-in commands; the shell takes ownership.
    [[nodiscard]] virtual std::vector<std::unique_ptr<shell::ShellCommand>> CreateCommands(QuorinContext &context) = 0;
    // True when the first screen of this start shows content that arrives after the window (documents
    // named at launch): the start counts as ready once that content is drawn, and the work the first
    // screen does not need waits until then.
    [[nodiscard]] virtual bool FirstScreenAwaitsContent() const { return false; }
    // The page the main window opens on instead of the one shown last (the page of the documents named at
    // launch); empty for the page shown last.
    [[nodiscard]] virtual QString StartPageId() const { return {}; }
    // Once, right after the module is created and the stored settings are read, before the window loads:
    // work the first screen needs that can run alongside the window's loading (a helper process starting)
    // begins here.
    virtual void OnStarting(const core::settings::AppSettings & /*stored*/) { }
    // Once, after the first screen is shown (the main window's first frame, or the awaited content
    // drawn): work that can wait until the user sees the window starts here, so that it does not delay it.
    virtual void OnFirstFrame() { }
};

} // namespace quorin::ui::hosting
