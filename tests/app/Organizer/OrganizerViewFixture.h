#pragma once

#include "app/Organizer/OrganizerPage.h"
#include "app/Organizer/OrganizerPageList.h"
#include "app/Organizer/OrganizerPageViewModel.h"
#include "tests/app/AppTestContext.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/QmlHarness.h"
#include "tests/ui/theming/ThemeFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace vellix::testing {

// The organizer page's view loaded offscreen over the application's organizer (its worker chosen by the
// test), with the pointer and card helpers of the view tests. Cards are added from real files through the
// worker and shown once their pictures are rendered.
class OrganizerViewFixture : public ::testing::Test
{
protected:
    explicit OrganizerViewFixture(
        quorin::pdfengine::worker::PdfWorkerStarter starter = quorin::pdfengine::worker::PdfWorkerStarters::InProcess())
        : m_app(std::move(starter))
    { }

    [[nodiscard]] lumivelle::organizer::OrganizerPageViewModel *Organizer() const { return m_organizer; }

    // The count pages of a new PDF named name, added to the organizer through the worker (at the end,
    // while no card is selected); the new cards, which show once their pictures are rendered.
    std::vector<lumivelle::organizer::PagePointer> AddCards(
        int count, const QString &name = QStringLiteral("Quarterly report.pdf"))
    {
        const int before = Organizer()->Pages().Count();
        // Each file in a folder of its own: a source stays open while the organizer lives.
        const QString folder = QString::number(++m_files);
        EXPECT_TRUE(QDir(m_app.Root.path()).mkpath(folder));
        const QString path = m_app.PagesPdf(folder + QLatin1Char('/') + name, count);
        EXPECT_TRUE(vellix::testing::AwaitInTest(Organizer()->AddFilesAsync({path}, false)));
        const std::vector<lumivelle::organizer::PagePointer> &all = Organizer()->Pages().Items();
        std::vector<lumivelle::organizer::PagePointer> cards(all.begin() + before, all.end());
        EXPECT_TRUE(vellix::testing::RunUntil([&] {
            return std::all_of(cards.begin(), cards.end(),
                [](const lumivelle::organizer::PagePointer &card) { return card->HasThumbnail(); });
        }));
        ShowCards();
        return cards;
    }

    // Turns card a quarter to the right, as the organizer does, and waits for its new picture.
    void TurnRight(const lumivelle::organizer::PagePointer &card)
    {
        Organizer()->SelectNone();
        card->SetIsSelected(true);
        Organizer()->RotateRight();
        card->SetIsSelected(false);
        EXPECT_TRUE(vellix::testing::RunUntil([&] { return card->ThumbnailTurns() == card->Turns(); }));
    }

    // Lets the card area lay out the cards on screen, among them the card at index (by default the last,
    // where all cards fit).
    void ShowCards(std::optional<int> index = std::nullopt)
    {
        const int shown = index.value_or(Organizer()->Pages().Count() - 1);
        EXPECT_TRUE(vellix::testing::RunUntil([&] { return m_view.Find(Card(shown)) != nullptr; }));
        m_view.Settle();
    }

    void Load(QSize size = {1000, 760})
    {
        m_view.Load(QUrl(QStringLiteral("qrc:/Lumivelle/Organizer/OrganizerPageView.qml")),
            {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(Organizer())}});
        m_view.Window()->resize(size);
        m_view.Root()->setProperty("width", size.width());
        m_view.Root()->setProperty("height", size.height());
        m_view.Settle();
        // The ribbon builds the tabs not shown after the first screen.
        EXPECT_TRUE(vellix::testing::RunUntil([this] {
            return m_view.Find(QStringLiteral("PagesTab")) != nullptr
                && m_view.Find(QStringLiteral("EditTab")) != nullptr
                && m_view.Engine().incubationController()->incubatingObjectCount() == 0;
        }));
        m_view.Settle();
    }

    [[nodiscard]] QQuickItem *Item(const QString &name) const
    {
        auto *item = qobject_cast<QQuickItem *>(m_view.Find(name));
        EXPECT_NE(item, nullptr) << name.toStdString();
        return item;
    }

    // A point of the named item, as a fraction of its size from its top left corner, in the window.
    [[nodiscard]] QPointF At(const QString &name, double fx = 0.5, double fy = 0.5) const
    {
        QQuickItem *item = Item(name);
        return item == nullptr ? QPointF() : item->mapToScene(QPointF(item->width() * fx, item->height() * fy));
    }

    [[nodiscard]] static QString Card(int index) { return QStringLiteral("pageCard%1").arg(index); }

    // A pointer event at a window point, with sub-pixel precision.
    void Send(QEvent::Type type, QPointF point, Qt::MouseButton button, Qt::MouseButtons buttons,
        Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        QMouseEvent event(type, point, point, m_view.Window()->mapToGlobal(point), button, buttons, keys);
        QCoreApplication::sendEvent(m_view.Window(), &event);
    }

    void Press(QPointF point, Qt::KeyboardModifiers keys = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
    {
        Send(QEvent::MouseButtonPress, point, button, button, keys);
    }
    void MoveTo(QPointF point) { Send(QEvent::MouseMove, point, Qt::NoButton, Qt::LeftButton); }
    void Release(QPointF point, Qt::KeyboardModifiers keys = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
    {
        Send(QEvent::MouseButtonRelease, point, button, Qt::NoButton, keys);
        m_view.Settle();
    }
    void Click(int card, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        Press(At(Card(card)), keys);
        Release(At(Card(card)), keys);
    }

    // The cards in their present order, as positions in cards.
    [[nodiscard]] std::vector<int> Order(const std::vector<lumivelle::organizer::PagePointer> &cards) const
    {
        std::vector<int> order;
        for (const lumivelle::organizer::PagePointer &card : Organizer()->Pages()) {
            order.push_back(static_cast<int>(std::find(cards.begin(), cards.end(), card) - cards.begin()));
        }
        return order;
    }

    // The positions of the cards for which test holds.
    [[nodiscard]] std::vector<int> Where(bool (lumivelle::organizer::OrganizerPage::*test)() const) const
    {
        std::vector<int> positions;
        for (int i = 0; i < Organizer()->Pages().Count(); ++i) {
            if ((Organizer()->Pages().At(i).get()->*test)()) {
                positions.push_back(i);
            }
        }
        return positions;
    }
    [[nodiscard]] std::vector<int> Selected() const { return Where(&lumivelle::organizer::OrganizerPage::IsSelected); }
    [[nodiscard]] std::vector<int> DropTargets() const
    {
        return Where(&lumivelle::organizer::OrganizerPage::IsDropTarget);
    }

    vellix::testing::CurrentTheme m_theme;
    AppTestContext m_app;
    // The application's organizer, over the application's worker, unless a test puts another in place.
    lumivelle::organizer::OrganizerPageViewModel *m_organizer
        = m_app.PageOf<lumivelle::organizer::OrganizerPageViewModel>();
    QmlHarness m_view;
    int m_files = 0;
};

} // namespace vellix::testing
