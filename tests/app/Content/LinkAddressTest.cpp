// The addresses of links: what a typed address becomes, and which addresses of a document open without
// asking the user.

#include "app/Content/LinkAddress.h"
#include "tests/engine/EngineTestFiles.h"

#include <QUrl>

#include <gtest/gtest.h>

using namespace lumivelle::content;

namespace {

// One typed address and the link it should become. Expected is compared character for character,
// so a case also shows what must stay untouched, such as the capitals in "MAILTO:".
struct CompleteCase {
    const char *Name;
    const char *Typed;
    const char *Expected; // nullptr: no link is made
};

TEST(LinkAddressTest, TypedAddressesAreTrimmedAndCompletedOrRefused)
{
    const CompleteCase cases[] = {
        {"Blank", "   ", nullptr},
        {"UntouchedPrompt", " https:// ", nullptr},
        {"BareHost", "example.com/docs", "https://example.com/docs"},
        {"EmailAddress", " ana@example.com ", "mailto:ana@example.com"},
        {"MailtoInAnyCase", "MAILTO:ana@example.com", "MAILTO:ana@example.com"},
        {"MailtoWithoutAt", "mailto:someone", "mailto:someone"},
        {"OtherSchemeKept", "ftp://files.example.com/a", "ftp://files.example.com/a"},
        {"HttpKept", "http://example.com", "http://example.com"},
    };
    for (const CompleteCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::optional<QString> completed = LinkAddress::Complete(QString::fromUtf8(c.Typed));
        if (c.Expected == nullptr) {
            EXPECT_FALSE(completed.has_value());
        } else {
            // Comparing the optional itself means a refused address fails the case, without
            // reading a value that is not there.
            EXPECT_EQ(completed, QString::fromUtf8(c.Expected));
        }
    }
}

struct SchemeCase {
    const char *Name;
    const char *Address;
    bool OpensAtOnce;
};

TEST(LinkAddressTest, OnlyWebAndEmailAddressesOpenWithoutAsking)
{
    // The scheme alone is not enough: "http:relative/path" is http but has no host, so the user is
    // asked.
    const SchemeCase cases[] = {
        {"Https", "https://example.org/a?b=c", true},
        {"Http", "http://example.org", true},
        {"UpperCaseScheme", "HTTPS://example.org", true},
        {"Mailto", "mailto:ana@example.com", true},
        {"HttpWithoutHost", "http:relative/path", false},
        {"LocalFile", "file:///etc/passwd", false},
        {"Script", "javascript:alert(1)", false},
        {"DesktopEntry", "file:///tmp/run.desktop", false},
        {"NetworkShare", "smb://host/share/tool.exe", false},
        {"Ftp", "ftp://files.example.com/a", false},
        {"NoScheme", "docs/page.html", false},
        {"Empty", "", false},
    };
    for (const SchemeCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // StrictMode keeps QUrl from correcting the text, so the rule is tested on the address as
        // written.
        EXPECT_EQ(LinkAddress::OpensWithoutAsking(QUrl(QString::fromUtf8(c.Address), QUrl::StrictMode)), c.OpensAtOnce);
    }
}

} // namespace
