#pragma once

#include "app/Organizer/OrganizerPage.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <vector>

namespace lumivelle::organizer {

// Cards are shared between the list and the undo and redo steps; the last holder lets the card go
// (deleted later, after QML has let go of it too).
using PagePointer = std::shared_ptr<OrganizerPage>;

// Makes a card owned by a PagePointer.
[[nodiscard]] PagePointer MakePage(SourcePointer source, int page, quorin::pdfengine::PdfPageSize size);
[[nodiscard]] PagePointer MakeEditedPage(
    SourcePointer source, int page, quorin::pdfengine::PdfPageSize size, const OrganizerPage &origin);

// The organizer's row of cards as a list model with one role, "page" (the card object, whose own
// properties notify). Every change is one model change (one range insert or removal, a few moves, or a
// reset when many cards move at once) followed by one Changed signal, so that a change of a thousand
// cards costs the organizer one refresh, not a thousand.
class OrganizerPageList : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the organizer page")
    Q_PROPERTY(int count READ Count NOTIFY CountChanged)

public:
    static constexpr int PageRole = Qt::UserRole;

    explicit OrganizerPageList(QObject *parent = nullptr);
    ~OrganizerPageList() override;

    [[nodiscard]] int Count() const { return static_cast<int>(m_items.size()); }
    [[nodiscard]] bool IsEmpty() const { return m_items.empty(); }
    [[nodiscard]] const PagePointer &At(int row) const { return m_items.at(static_cast<size_t>(row)); }
    // The row of that very card, -1 when it is not in the list.
    [[nodiscard]] int IndexOf(const OrganizerPage *card) const;
    [[nodiscard]] const std::vector<PagePointer> &Items() const { return m_items; }
    [[nodiscard]] auto begin() const { return m_items.begin(); }
    [[nodiscard]] auto end() const { return m_items.end(); }

    // Inserts cards before row (0 to Count()) as one range.
    void Insert(int row, std::vector<PagePointer> cards);
    // Removes every card for which remove is true, in runs of neighbouring rows.
    void RemoveIf(const std::function<bool(const OrganizerPage &)> &remove);
    // Puts each new card in the place of its old card, found by identity; an old card that is no longer
    // in the list is skipped. How many were replaced.
    int ReplaceCards(const std::vector<std::pair<const OrganizerPage *, PagePointer>> &replacements);
    // Makes the list hold exactly cards, in that order, with as few model changes as it takes.
    void Assign(std::vector<PagePointer> cards);
    void Clear();

    // The card at row, for views.
    Q_INVOKABLE QObject *get(int row) const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    // After every change of the list, once per call above.
    void Changed();
    void CountChanged();

private:
    // Removes without announcing Changed.
    void RemoveRuns(const std::function<bool(const OrganizerPage &)> &remove);
    void Finish(int countBefore);

    std::vector<PagePointer> m_items;
};

} // namespace lumivelle::organizer
