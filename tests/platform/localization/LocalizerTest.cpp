/*
 * Drives Localizer through culture changes, table loading, lookups and formatting, using string
 * tables embedded as resources. The fixture gives each test a fresh Localizer with the shared
 * tables loaded first and the product's on top, and the expected texts depend on that order.
 * Lookups run from the current culture through its parents to English and end at the bracketed
 * key. SignalLog listens to a Localizer and hands out what arrived since the last check. Setting a
 * culture also changes Qt's process-wide default locale, so the fixture saves and restores it
 * around the test body.
 */
#include "platform/core/Errors.h"
#include "platform/core/Formatting.h"
#include "platform/localization/Localizer.h"
#include "platform/localization/PseudoLocalizer.h"
#include "platform/localization/StringTable.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using namespace quorin::core;
using namespace quorin::localization;

namespace {

// Records the change signals in the order they arrive.
class SignalLog
{
public:
    explicit SignalLog(Localizer &localizer)
    {
        // Builds one slot per signal. The inner lambda copies the name pointer, which is fine for
        // the string literals passed below, and keeps this, so the log must stay where it was
        // built; its QObject member already rules out copying.
        const auto record = [this](const char *name) {
            return [this, name] { m_names.append(QString::fromLatin1(name)); };
        };
        QObject::connect(&localizer, &Localizer::TextsChanged, &m_context, record("Texts"));
        QObject::connect(&localizer, &Localizer::CultureNameChanged, &m_context, record("CultureName"));
        QObject::connect(&localizer, &Localizer::IsRightToLeftChanged, &m_context, record("IsRightToLeft"));
        QObject::connect(&localizer, &Localizer::AvailableCulturesChanged, &m_context, record("AvailableCultures"));
    }

    // Empties the log as it reads it, so a later check sees only the signals sent after this call.
    [[nodiscard]] QStringList TakeNames() { return std::exchange(m_names, {}); }

private:
    QObject m_context; // disconnects the lambdas when the log goes
    QStringList m_names;
};

// Compared as an ordered list, so the order of emission is part of the expectation. The full set
// is expected even when a value stays the same: going from English to German leaves the writing
// direction as it was.
const QStringList allSignals = {QStringLiteral("Texts"), QStringLiteral("CultureName"), QStringLiteral("IsRightToLeft"),
                                QStringLiteral("AvailableCultures")};

StringTable Table(const char *culture, const char *json)
{
    return StringTable::Parse(QString::fromLatin1(culture), QString::fromUtf8(json));
}

} // namespace

class LocalizerTest : public ::testing::Test
{
protected:
    // SetCulture changes Qt's default locale, which other tests of this program must not inherit.
    void SetUp() override
    {
        // Must be read before a test calls SetCulture, since a default-constructed QLocale copies
        // whatever default is set at that moment.
        m_savedLocale = QLocale();
        // The shared library goes first so that the product's entries win where both define a key.
        m_localizer.AddResources(StringResourceFolder(QStringLiteral("localization-test-shell")));
        m_localizer.AddResources(StringResourceFolder(QStringLiteral("localization-test-product")));
    }
    void TearDown() override { QLocale::setDefault(m_savedLocale); }

    [[nodiscard]] QString Get(const char *key) const { return m_localizer.Get(QString::fromLatin1(key)); }

    QLocale m_savedLocale;
    Localizer m_localizer;
};

TEST_F(LocalizerTest, FallsBackFromRegionToLanguageToEnglishToTheKey)
{
    m_localizer.SetCulture(QStringLiteral("de-CH"));
    EXPECT_EQ(m_localizer.CultureName(), QStringLiteral("de-CH"));
    EXPECT_EQ(Get("common.close"), QStringLiteral("Schliessen"));      // de-CH
    EXPECT_EQ(Get("common.cancel"), QStringLiteral("Abbrechen"));      // de
    EXPECT_EQ(Get("only.english"), QStringLiteral("Only in English")); // en
    // A key found nowhere is not an error: it comes back in brackets, where it is easy to spot on
    // screen.
    EXPECT_EQ(Get("no.such.key"), QString::fromUtf8("⟦no.such.key⟧"));
    EXPECT_EQ(m_localizer[QStringLiteral("common.cancel")], QStringLiteral("Abbrechen"));
    // The product's German table, spelled "DE", joins the shared library's "de".
    EXPECT_EQ(m_localizer.Format(QStringLiteral("pdf.open"), {3}), QString::fromUtf8("3 Dateien öffnen"));
}

TEST_F(LocalizerTest, ResolvesCulturesThroughTheirParents)
{
    struct Case {
        const char *Requested;
        const char *Expected;
    };
    // The result is the first name in the request's chain that has a table. "zh-CN" reaches
    // "zh-Hans" through its script, whereas "zh-TW" passes through "zh-Hant" and "zh", finds
    // neither and ends at English. The pseudo culture is accepted although no table exists for it.
    const Case cases[] = {
        {"de-CH", "de-CH"},   {"DE-ch", "de-CH"},       {"de_AT", "de"},         {"  de  ", "de"},
        {"zh-CN", "zh-Hans"}, {"zh-Hans-SG", "zh-Hans"}, {"zh-TW", "en"},         {"pt-BR", "en"},
        {"ar-SA", "ar"},      {"pl", "pl"},             {"xx-YY", "en"},         {"not a culture", "en"},
        {"QPS-PLOC", "qps-ploc"}, {"en-GB", "en"},
    };
    // One Localizer serves the whole table, so the cases also show that an unresolved request does
    // not keep the previous culture: "xx-YY" follows "pl" and still ends at "en".
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Requested);
        m_localizer.SetCulture(QString::fromLatin1(c.Requested));
        EXPECT_EQ(m_localizer.CultureName(), QString::fromLatin1(c.Expected));
    }
}

TEST_F(LocalizerTest, NotifiesOnceWhenTheCultureChangesAndNotOtherwise)
{
    SignalLog log(m_localizer);
    m_localizer.SetCulture(QStringLiteral("de"));
    EXPECT_EQ(log.TakeNames(), allSignals);

    m_localizer.SetCulture(QStringLiteral("DE"));
    m_localizer.SetCulture(QStringLiteral("de-AT")); // resolves to the same "de"
    EXPECT_TRUE(log.TakeNames().isEmpty());

    // German already has tables and is already current, yet adding to it announces everything
    // again, and the new text is served without another SetCulture.
    m_localizer.AddTables({Table("de", R"({"late": "spät"})")});
    EXPECT_EQ(log.TakeNames(), allSignals);
    EXPECT_EQ(Get("late"), QString::fromUtf8("spät"));
}

TEST_F(LocalizerTest, LaterTablesOverrideEarlierKeysWhichRemain)
{
    // The product's English table replaced the shared "common.ok"; the shared keys stay.
    EXPECT_EQ(Get("common.ok"), QStringLiteral("Okay"));
    EXPECT_EQ(Get("common.cancel"), QStringLiteral("Cancel"));

    // Both spellings feed one French table, in list order: "a" comes from the first, "c" from the
    // second, and "b" is first "deux" and then "zwei".
    m_localizer.AddTables({Table("fr", R"({"a": "un", "b": "deux"})"), Table("FR", R"({"b": "zwei", "c": "drei"})")});
    m_localizer.SetCulture(QStringLiteral("fr"));
    EXPECT_EQ(Get("a"), QStringLiteral("un"));
    EXPECT_EQ(Get("b"), QStringLiteral("zwei"));
    EXPECT_EQ(Get("c"), QStringLiteral("drei"));
}

TEST_F(LocalizerTest, ListsCulturesAndRemembersUnreviewedOnes)
{
    // The list is sorted, holds "DE" and "de" as one culture, and leaves out the pseudo culture
    // even though SetCulture accepts it.
    EXPECT_EQ(m_localizer.AvailableCultures(),
              (QStringList{QStringLiteral("ar"), QStringLiteral("de"), QStringLiteral("de-CH"), QStringLiteral("en"),
                           QStringLiteral("pl"), QStringLiteral("zh-Hans")}));
    // The shared German tables are unreviewed; the product's reviewed "DE" table does not clear that.
    EXPECT_FALSE(m_localizer.IsReviewed(QStringLiteral("DE")));
    EXPECT_FALSE(m_localizer.IsReviewed(QStringLiteral("de-ch")));
    EXPECT_TRUE(m_localizer.IsReviewed(QStringLiteral("en")));
    EXPECT_TRUE(m_localizer.IsReviewed(QStringLiteral("fr"))); // no table at all
}

TEST_F(LocalizerTest, PicksPluralFormsByTheCurrentCulturesRule)
{
    struct Case {
        const char *Culture;
        qint64 Count;
        const char *Expected;
    };
    // The form follows the culture's rule and not just one versus many: in Polish 2 and 22 share a
    // form that 5 does not. A form need not show the number, as the Arabic texts for 0 and 2 do
    // not.
    const Case cases[] = {
        {"pl", 1, "1 strona"},   {"pl", 2, "2 strony"},  {"pl", 5, "5 stron"},  {"pl", 22, "22 strony"},
        {"ar", 0, "لا صفحات"},   {"ar", 2, "صفحتان"},    {"en", 1, "1 page"},   {"en", 0, "0 pages"},
        {"de", 1, "1 Seite"},    {"de", 7, "7 Seiten"},
        // No Chinese text: the English entry serves, and the Chinese rule's Other form is taken even for 1.
        {"zh-Hans", 1, "1 pages"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Culture) + " " + std::to_string(c.Count));
        m_localizer.SetCulture(QString::fromLatin1(c.Culture));
        EXPECT_EQ(m_localizer.Plural(QStringLiteral("pdf.pages"), c.Count), QString::fromUtf8(c.Expected));
    }
}

TEST_F(LocalizerTest, PluralOfAPlainTextPassesTheCountAsTheFirstArgument)
{
    EXPECT_EQ(m_localizer.Plural(QStringLiteral("pdf.open"), 3), QStringLiteral("Open 3 files"));
    // The count takes placeholder 0 and the extra arguments follow from placeholder 1, so 2
    // becomes the page and 1234 the total.
    EXPECT_EQ(m_localizer.Plural(QStringLiteral("pdf.pageOf"), 2, {1234}), QStringLiteral("Page 2 of 1,234"));
    EXPECT_EQ(m_localizer.Plural(QStringLiteral("no.such.key"), 2), QString::fromUtf8("⟦no.such.key⟧"));

    // English asks for One at a count of 1, but this entry defines just Other, which then serves
    // instead of failing.
    m_localizer.AddTables({Table("en", R"({"only.other": {"other": "{0} things"}})")});
    EXPECT_EQ(m_localizer.Plural(QStringLiteral("only.other"), 1), QStringLiteral("1 things"));
}

TEST_F(LocalizerTest, FormatsInTheCurrentCultureWithoutTouchingTheCLocale)
{
    // Passing nullptr only queries the locale. The result is copied into a std::string because
    // later setlocale calls may overwrite the buffer it points to.
    const std::string cLocale = std::setlocale(LC_ALL, nullptr);
    EXPECT_EQ(m_localizer.Format(QStringLiteral("pdf.size"), {1234.5}), QStringLiteral("1,234.5 MB"));
    // Digits are grouped only where the format asks for it.
    EXPECT_EQ(m_localizer.Format(QStringLiteral("pdf.pageOf"), {1234, 5678}), QStringLiteral("Page 1234 of 5,678"));
    EXPECT_EQ(m_localizer.Plural(QStringLiteral("pdf.pages"), 1234), QStringLiteral("1234 pages"));

    m_localizer.SetCulture(QStringLiteral("de"));
    EXPECT_EQ(m_localizer.Format(QStringLiteral("pdf.size"), {1234.5}), QStringLiteral("1.234,5 MB"));
    EXPECT_EQ(m_localizer.Format(QStringLiteral("pdf.pageOf"), {1234, 5678}), QStringLiteral("Seite 1234 von 5.678"));
    // The culture reaches both the Localizer's own format locale and Qt's default one; the C
    // locale, compared next, must stay as it was.
    EXPECT_EQ(m_localizer.FormatCulture().language(), QLocale::German);
    EXPECT_EQ(QLocale().language(), QLocale::German);
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), cLocale);
    // Invariant formatting, which files and logs use, is not affected by the culture.
    EXPECT_EQ(Format::Number(1234.5, u"N1"), QStringLiteral("1,234.5"));

    // The text has two placeholders and gets one argument, which throws instead of leaving a gap.
    // Plural fails in the same way, as the count alone fills only the first.
    EXPECT_THROW((void)m_localizer.Format(QStringLiteral("pdf.pageOf"), {1}), FormatException);
    EXPECT_THROW((void)m_localizer.Plural(QStringLiteral("pdf.pageOf"), 1), FormatException);
}

TEST_F(LocalizerTest, KnowsWhichCulturesWriteRightToLeft)
{
    EXPECT_FALSE(m_localizer.IsRightToLeft());
    m_localizer.SetCulture(QStringLiteral("ar"));
    EXPECT_TRUE(m_localizer.IsRightToLeft());
    // Set straight after Arabic, so the flag has to be worked out anew and not merely kept.
    m_localizer.SetCulture(QStringLiteral("qps-ploc"));
    EXPECT_FALSE(m_localizer.IsRightToLeft());
}

TEST_F(LocalizerTest, PseudoCultureTransformsEnglishTextsButNotArguments)
{
    m_localizer.SetCulture(QStringLiteral("Qps-Ploc"));
    EXPECT_EQ(m_localizer.CultureName(), QStringLiteral("qps-ploc"));
    // The pseudo culture has no number rules of its own, so numbers are written as in US English.
    EXPECT_EQ(m_localizer.FormatCulture().name(), QStringLiteral("en_US"));
    EXPECT_EQ(Get("common.ok"), PseudoLocalizer::Transform(QStringLiteral("Okay")));
    // The marker for a missing key goes through the transformation too, brackets included.
    EXPECT_EQ(Get("no.such.key"), PseudoLocalizer::Transform(QString::fromUtf8("⟦no.such.key⟧")));
    // The text is transformed before the arguments go in: the six letters of "Page" and "of" give
    // ceiling(6 × 0.35) = 3 filler characters, and the digits add none. The surplus third argument
    // is ignored.
    EXPECT_EQ(m_localizer.Format(QStringLiteral("pdf.pageOf"), {3, 1234, QStringLiteral("x")}),
              QString::fromUtf8("［Þàĝé 3 öƒ 1,234·~·］"));
    // Here "pages" has five letters, so ceiling(1.75) = 2 filler characters follow it, and the
    // unused argument changes nothing.
    EXPECT_EQ(m_localizer.Plural(QStringLiteral("pdf.pages"), 2, {QStringLiteral("Open")}),
              QString::fromUtf8("［2 þàĝéš·~］"));
}

TEST_F(LocalizerTest, AMalformedTableStopsLoadingButKeepsWhatWasMerged)
{
    // Attached after the fixture has loaded its tables, so only signals from the failing call
    // could show up.
    SignalLog log(m_localizer);
    EXPECT_THROW(m_localizer.AddResources(StringResourceFolder(QStringLiteral("localization-test-broken"))),
                 InvalidDataException);
    EXPECT_EQ(Get("broken.before"), QStringLiteral("Merged before the broken table"));
    // The exception leaves before anything is announced, so listeners hear nothing about the texts
    // that were merged.
    EXPECT_TRUE(log.TakeNames().isEmpty());
}

TEST_F(LocalizerTest, HasKeyConsultsOnlyEnglish)
{
    // The key exists in the current culture and Get could serve it, but HasKey takes the English
    // tables as its reference.
    m_localizer.AddTables({Table("de", R"({"german.only": "nur Deutsch"})")});
    m_localizer.SetCulture(QStringLiteral("de"));
    EXPECT_TRUE(m_localizer.HasKey(QStringLiteral("only.english")));
    EXPECT_FALSE(m_localizer.HasKey(QStringLiteral("german.only")));
}

TEST(LocalizerCurrentTest, IsOneInstanceStartingInEnglish)
{
    // This is the process-wide instance and not the fixture's. The checks hold only while nothing
    // earlier in the program has loaded tables into it or changed its culture, which is why even
    // "common.ok" is expected to be missing.
    Localizer &current = Localizer::Current();
    EXPECT_EQ(&current, &Localizer::Current());
    EXPECT_EQ(current.CultureName(), QStringLiteral("en"));
    EXPECT_EQ(current.Get(QStringLiteral("common.ok")), QString::fromUtf8("⟦common.ok⟧"));
}
