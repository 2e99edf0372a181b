/*
 * Gives the reader's tests a tab without a real worker process. The strings are loaded first, then
 * the scripted document is registered with the fake client, and only then is it opened, since the
 * client can open just what it was told about. A separate wait tells when the tab's pages are
 * sharp enough for a screenshot.
 */
#include "tests/app/Reader/ReaderTabs.h"

#include "app/Reader/PageRendering.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "platform/localization/Localizer.h"
#include "platform/localization/StringTable.h"
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"

namespace vellix::testing {

void LoadApplicationStrings()
{
    // A static initialiser runs once, so repeated calls do not add the resources again.
    static const bool loaded = [] {
        auto &localizer = quorin::localization::Localizer::Current();
        localizer.AddResources(quorin::localization::StringResourceFolder(QStringLiteral("vellix_app")));
        localizer.SetCulture(QStringLiteral("en"));
        return true;
    }();
    (void)loaded;
}

std::unique_ptr<lumivelle::reader::PdfTabViewModel> OpenFakeTab(
    FakePdfWorkerClient &client, const QString &path, FakeDocument script, QStringList *errors)
{
    LoadApplicationStrings();
    client.AddDocument(path, std::move(script));
    // The list is held by pointer, so one that is passed in must live as long as the tab may
    // report.
    auto report = [errors](const QString &title, const QString &detail) {
        if (errors) {
            errors->append(title + QStringLiteral(" | ") + detail);
        }
    };
    return std::make_unique<lumivelle::reader::PdfTabViewModel>(AwaitInTest(client.OpenAsync(path)), report);
}

bool PagesSharp(const lumivelle::reader::PdfTabViewModel &tab)
{
    namespace PageRendering = lumivelle::reader::PageRendering;
    return RunUntil([&tab] {
        // Without a realized page there is nothing to judge, so the wait goes on and does not
        // succeed on an empty set.
        bool any = false;
        for (const lumivelle::reader::PdfPageViewModel *page : tab.Pages()) {
            if (!page->IsRealized()) {
                continue;
            }
            any = true;
            const int wanted = PageRendering::DevicePixels(page->Width(), tab.RenderScaling());
            if (PageRendering::NeedsRender(page->ImagePixelWidth(), page->ImageTurns(), wanted, tab.Rotation())) {
                return false;
            }
        }
        return any;
    });
}

} // namespace vellix::testing
