#include "app/FieldProperties/FieldPropertiesViewModel.h"
#include "app/FieldProperties/FieldPropertiesWindow.h"

#include "platform/localization/Localizer.h"
#include "platform/localization/StringTable.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/QmlHarness.h"
#include "tests/ui/theming/ThemeFixture.h"
#include "ui/theming/ThemeManager.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using lumivelle::forms::FieldPropertiesViewModel;
using quorin::core::settings::ThemePreference;
using quorin::pdfengine::writing::PdfFieldType;
using quorin::ui::theming::ThemeResources;
using quorin::ui::theming::ThemeManager::ApplyAppearance;
using vellix::testing::QmlHarness;

namespace {

const QUrl viewUrl(QStringLiteral("qrc:/Lumivelle/FieldProperties/FieldPropertiesDialog.qml"));

// The field properties window over a real model, driven by real key events.
class FieldPropertiesDialogTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        auto &texts = quorin::localization::Localizer::Current();
        texts.AddResources(quorin::localization::StringResourceFolder(QStringLiteral("quorin_ui")));
        texts.AddResources(quorin::localization::StringResourceFolder(QStringLiteral("vellix_app")));
    }

    void SetUp() override
    {
        ThemeResources::SetCurrent(m_theme.get());
        ApplyAppearance(m_theme.get(), vellix::testing::Appearance(ThemePreference::Light), QStringLiteral("#D63B3B"));
    }

    void TearDown() override { ThemeResources::SetCurrent(nullptr); }

    void Load(PdfFieldType type, const QString &name)
    {
        // The previous model outlives the previous window, which goes when the new one loads.
        auto model = std::make_unique<FieldPropertiesViewModel>(
            type, name, QSet<QString> {QStringLiteral("Text1"), QStringLiteral("Group1")}, true);
        m_view.Load(viewUrl, {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(model.get())}});
        m_model = std::move(model);
        m_view.Window()->requestActivate();
        m_view.Settle();
    }

    [[nodiscard]] bool Visible(const char *name) const
    {
        return m_view.Read(QString::fromLatin1(name), "visible").toBool();
    }

    void Type(const QString &text)
    {
        for (const QChar character : text) {
            QTest::keyClick(m_view.Window(), character.toLatin1());
        }
        m_view.Settle();
    }

    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(m_view.Window(), key, modifiers);
        m_view.Settle();
    }

    std::unique_ptr<ThemeResources> m_theme = vellix::testing::MakeThemeResources();
    std::unique_ptr<FieldPropertiesViewModel> m_model;
    QmlHarness m_view;
};

TEST_F(FieldPropertiesDialogTest, ShowsTheGroupsOfEachType)
{
    struct Case {
        const char *Name;
        PdfFieldType Type;
        bool Note, Choices, Export, Size, Multiline;
    };
    const Case cases[] = {
        {"Text", PdfFieldType::Text, false, false, false, true, true},
        {"CheckBox", PdfFieldType::CheckBox, false, false, true, false, false},
        {"Radio", PdfFieldType::RadioButton, true, false, true, false, false},
        {"List", PdfFieldType::ListBox, false, true, false, false, false},
        {"Signature", PdfFieldType::Signature, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Load(c.Type, QStringLiteral("Field9"));
        EXPECT_EQ(Visible("radioNote"), c.Note);
        EXPECT_EQ(Visible("choicesGroup"), c.Choices);
        EXPECT_EQ(Visible("exportGroup"), c.Export);
        EXPECT_EQ(Visible("fontSizeRow"), c.Size);
        EXPECT_EQ(Visible("multilineBox"), c.Multiline);
        EXPECT_TRUE(Visible("requiredBox"));
    }
}

TEST_F(FieldPropertiesDialogTest, TypingATakenNameShowsWhyAndEnterWaits)
{
    Load(PdfFieldType::Text, QStringLiteral("Text2"));
    Press(Qt::Key_Backspace);
    Type(QStringLiteral("1"));
    EXPECT_EQ(m_model->Name(), QStringLiteral("Text1"));
    EXPECT_TRUE(Visible("nameProblem"));
    EXPECT_EQ(m_view.Read(QStringLiteral("nameProblem"), "text").toString(),
        QStringLiteral("Another field already has this name."));
    EXPECT_FALSE(m_view.Read(QStringLiteral("okButton"), "enabled").toBool());
    Press(Qt::Key_Return);
    EXPECT_FALSE(m_model->Accepted());
    EXPECT_TRUE(m_view.Window()->isVisible());

    Type(QStringLiteral("0"));
    EXPECT_FALSE(Visible("nameProblem"));
    Press(Qt::Key_Return);
    EXPECT_TRUE(m_model->Accepted());
    EXPECT_FALSE(m_view.Window()->isVisible());
}

TEST_F(FieldPropertiesDialogTest, EscapeCancels)
{
    Load(PdfFieldType::CheckBox, QStringLiteral("Check1"));
    Press(Qt::Key_Escape);
    EXPECT_FALSE(m_model->Accepted());
    EXPECT_FALSE(m_view.Window()->isVisible());
}

TEST_F(FieldPropertiesDialogTest, TheWindowIsShownThroughTheDialogServiceAndDeletedAfterwards)
{
    const auto model
        = std::make_unique<FieldPropertiesViewModel>(PdfFieldType::Text, QStringLiteral("a"), QSet<QString> {}, true);
    vellix::testing::ScriptedDialogService dialogs;
    vellix::testing::AwaitInTest(
        lumivelle::forms::FieldPropertiesWindow::ShowAsync(m_view.Engine(), dialogs, model.get()));
    ASSERT_EQ(dialogs.ShownDialogs.size(), 1u);
    QPointer<QObject> shown(dialogs.ShownDialogs.front());
    ASSERT_NE(qobject_cast<QQuickWindow *>(shown.data()), nullptr);
    EXPECT_EQ(shown->property("viewModel").value<QObject *>(), model.get());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
}

// Pictures for a person to look at (build/screenshots); the 2x run repeats this test at double scale.
TEST_F(FieldPropertiesDialogTest, ScreenshotsInEveryContrastTheme)
{
    const std::pair<PdfFieldType, const char *> kinds[]
        = {{PdfFieldType::Text, "text"}, {PdfFieldType::RadioButton, "radio"}, {PdfFieldType::ComboBox, "choices"}};
    const std::pair<ThemePreference, const char *> themes[] = {{ThemePreference::Light, "light"},
        {ThemePreference::Dark, "dark"}, {ThemePreference::HighContrast, "contrast"}};
    for (const auto &[type, kind] : kinds) {
        Load(type, type == PdfFieldType::Text ? QStringLiteral("Text1") : QStringLiteral("Group1"));
        m_model->SetOptionsText(QStringLiteral("Choice 1\nChoice 2\nChoice 3"));
        m_model->SetTooltip(QStringLiteral("Your full name"));
        const QString scale = QStringLiteral("%1x").arg(qRound(m_view.Window()->devicePixelRatio()));
        for (const auto &[theme, name] : themes) {
            ApplyAppearance(m_theme.get(), vellix::testing::Appearance(theme), QStringLiteral("#D63B3B"));
            m_view.Settle();
            m_view.Screenshot(QStringLiteral("field-properties-%1-%2-%3.png")
                                  .arg(QString::fromLatin1(kind), QString::fromLatin1(name), scale));
        }
        ApplyAppearance(m_theme.get(), vellix::testing::Appearance(ThemePreference::Light), QStringLiteral("#D63B3B"));
    }
}

} // namespace
