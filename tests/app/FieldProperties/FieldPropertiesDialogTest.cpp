/*
 * Drives the field properties dialog the way a user does: it loads the QML view over a real model,
 * sends keys, and reads back both the model and named items of the view. Load gives a test a fresh
 * model and window, and has to run before any key is sent. The tests cover which groups show for a
 * field type, how a taken name blocks acceptance, and how Enter and Escape end the dialog. The
 * last two show the window through the dialog service and take screenshots.
 */
#include "app/FieldProperties/FieldPropertiesViewModel.h"
#include "app/FieldProperties/FieldPropertiesWindow.h"

#include "tests/app/kit/DialogViewFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using lumivelle::forms::FieldPropertiesViewModel;
using quorin::pdfengine::writing::PdfFieldType;

namespace {

const QUrl viewUrl(QStringLiteral("qrc:/Lumivelle/FieldProperties/FieldPropertiesDialog.qml"));

// The field properties window over a real model, driven by real key events.
class FieldPropertiesDialogTest : public vellix::testing::DialogViewFixture
{
protected:
    // Makes Text1 and Group1 the names already in use and treats the field as new. The window is
    // activated and settled before returning, because the tests type straight away and keys need a
    // focused item.
    void Load(PdfFieldType type, const QString &name)
    {
        // The previous model outlives the previous window, which goes when the new one loads.
        auto model = std::make_unique<FieldPropertiesViewModel>(
            type, name, QSet<QString> {QStringLiteral("Text1"), QStringLiteral("Group1")}, true);
        LoadView(viewUrl, model.get());
        m_model = std::move(model);
        m_view.Window()->requestActivate();
        m_view.Settle();
    }

    // Hides the base version, which takes a QString, so that tests can pass plain literals.
    [[nodiscard]] bool Visible(const char *name) const { return DialogViewFixture::Visible(QString::fromLatin1(name)); }

    // Null until Load has run.
    std::unique_ptr<FieldPropertiesViewModel> m_model;
};

TEST_F(FieldPropertiesDialogTest, ShowsTheGroupsOfEachType)
{
    struct Case {
        const char *Name;
        PdfFieldType Type;
        bool Note, Choices, Export, Size, Multiline;
    };
    // The five flags follow the order of the struct's members. A radio button, for example, shows
    // its note and the export value but no choices, font size or multiline box.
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
        // Expected for all five types, the signature field included, so it needs no column in the
        // table.
        EXPECT_TRUE(Visible("requiredBox"));
    }
}

TEST_F(FieldPropertiesDialogTest, TypingATakenNameShowsWhyAndEnterWaits)
{
    Load(PdfFieldType::Text, QStringLiteral("Text2"));
    // Relies on the name box having the focus with the cursor at the end: Backspace turns Text2
    // into Text, and "1" makes it Text1, which Load listed as taken.
    Press(Qt::Key_Backspace);
    Type(QStringLiteral("1"));
    EXPECT_EQ(m_model->Name(), QStringLiteral("Text1"));
    EXPECT_TRUE(Visible("nameProblem"));
    EXPECT_EQ(m_view.Read(QStringLiteral("nameProblem"), "text").toString(),
        QStringLiteral("Another field already has this name."));
    EXPECT_FALSE(m_view.Read(QStringLiteral("okButton"), "enabled").toBool());
    // While the name has a problem, Enter neither accepts the model nor closes the window.
    Press(Qt::Key_Return);
    EXPECT_FALSE(m_model->Accepted());
    EXPECT_TRUE(m_view.Window()->isVisible());

    // Makes the name Text10, which is free, so the problem disappears and the next Enter is
    // accepted.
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
    // The window gets only a raw pointer to the model, so the test owns it and waits here until
    // the dialog is over.
    vellix::testing::AwaitInTest(
        lumivelle::forms::FieldPropertiesWindow::ShowAsync(m_view.Engine(), dialogs, model.get()));
    ExpectShownOnceThenDeleted(dialogs, model.get());
}

// Pictures for a person to look at (build/screenshots); the 2x run repeats this test at double scale.
TEST_F(FieldPropertiesDialogTest, ScreenshotsInEveryContrastTheme)
{
    const std::pair<PdfFieldType, const char *> kinds[]
        = {{PdfFieldType::Text, "text"}, {PdfFieldType::RadioButton, "radio"}, {PdfFieldType::ComboBox, "choices"}};
    for (const auto &[type, kind] : kinds) {
        Load(type, type == PdfFieldType::Text ? QStringLiteral("Text1") : QStringLiteral("Group1"));
        // Set for all three kinds, though the text and radio dialogs do not show the choices
        // group.
        m_model->SetOptionsText(QStringLiteral("Choice 1\nChoice 2\nChoice 3"));
        m_model->SetTooltip(QStringLiteral("Your full name"));
        Screenshots(QStringLiteral("field-properties-") + QString::fromLatin1(kind));
    }
}

} // namespace
