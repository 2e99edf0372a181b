#pragma once

#include "platform/core/net/HttpClient.h"
#include "platform/updates/UpdateChecker.h"
#include "tests/support/StaticSite.h"
#include "tests/support/TestReleaseKey.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "ui/updates/IUpdateWindowHost.h"
#include "ui/updates/UpdateWindowViewModel.h"

#include <QCryptographicHash>

#include <deque>
#include <functional>

namespace vellix::testing {

// A signed update feed on a loopback site, with the file of its one release, for checkers of any channel.
struct UpdateTestSite {
    // The release key this test program's build is configured with.
    TestReleaseKey Key {FixturePath(QStringLiteral("updates/release-test-key.pem"))};
    StaticSite Site;

    // Publishes a feed whose one release (version, mandatory or not) offers body under every channel.
    void Offer(const char *version, bool mandatory, const QByteArray &body = "package bytes")
    {
        Site.Set("/files/vellix-update", LoopbackHttpServer::Ok(body));
        const QString file = QStringLiteral(R"({"url":"%1","sha256":"%2","size":%3})")
                                 .arg(Site.Url(QStringLiteral("/files/vellix-update")),
                                     QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex()))
                                 .arg(body.size());
        const QString feed = QStringLiteral(R"({"schema":1,"product":"test-product","releases":[{"version":"%1",)"
                                            R"("mandatory":%2,"notes":{"en":"Faster pages."},"files":{"linux-deb":%3,)"
                                            R"("linux-appimage":%3}}]})")
                                 .arg(QString::fromLatin1(version), mandatory ? QStringLiteral("true") : QStringLiteral("false"), file);
        Key.Publish(Site, "/updates.json", feed.toUtf8());
    }

    [[nodiscard]] std::shared_ptr<const quorin::core::updates::UpdateChecker> Checker(
        quorin::core::updates::InstallChannel channel, std::optional<QList<QByteArray>> keys = std::nullopt) const
    {
        return std::make_shared<const quorin::core::updates::UpdateChecker>(
            std::make_shared<quorin::core::HttpClient>(quorin::core::HttpClient::Options {}),
            QUrl(Site.Url(QStringLiteral("/updates.json"))), QStringLiteral("test-product"),
            quorin::core::Version {2, 5, 1, -1}, channel, keys.value_or(QList<QByteArray> {Key.PublicKeyDer()}));
    }
};

// Answers update windows as a user would: the test says what to do with each window and whether the
// application agrees to close; a failed attempt is put off ("Later") after its error was noted.
class ScriptedWindowHost : public quorin::ui::updates::IUpdateWindowHost
{
public:
    using Window = quorin::ui::updates::UpdateWindowViewModel;

    std::function<void(Window &)> Answer = [](Window &window) { window.SecondaryCommand()->Execute(); };
    std::deque<bool> CloseAnswers; // false once they run out
    int Shown = 0;
    int CloseAsked = 0;
    QStringList Titles;
    QStringList Errors;

    QCoro::Task<> ShowAsync(Window *window) override
    {
        ++Shown;
        Titles.append(window->Title());
        auto closed = std::make_shared<bool>(false);
        QObject::connect(window, &Window::closeRequested, window, [closed] { *closed = true; });
        Answer(*window);
        EXPECT_TRUE(RunUntil([&] { return *closed || window->CurrentPhase() == Window::Phase::Failed; }));
        if (!*closed) {
            Errors.append(window->ErrorText());
            window->SecondaryCommand()->Execute();
        }
        co_return;
    }

    QCoro::Task<bool> CloseApplicationAsync() override
    {
        ++CloseAsked;
        bool answer = false;
        if (!CloseAnswers.empty()) {
            answer = CloseAnswers.front();
            CloseAnswers.pop_front();
        }
        co_return answer;
    }
};

} // namespace vellix::testing
