#pragma once

#include <QObject>
#include <QString>

namespace vellix::testing {

// A small view-model item for list-model tests: one notifying property, one derived from it that shares
// its signal, and one constant.
class TestItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ Title WRITE SetTitle NOTIFY TitleChanged)
    Q_PROPERTY(bool hasTitle READ HasTitle NOTIFY TitleChanged)
    Q_PROPERTY(int size READ Size CONSTANT)
public:
    explicit TestItem(QString title, int size = 0)
        : m_title(std::move(title))
        , m_size(size)
    { }
    [[nodiscard]] QString Title() const { return m_title; }
    [[nodiscard]] bool HasTitle() const { return !m_title.isEmpty(); }
    [[nodiscard]] int Size() const { return m_size; }
    void SetTitle(const QString &value)
    {
        if (m_title == value) {
            return;
        }
        m_title = value;
        Q_EMIT TitleChanged();
    }
Q_SIGNALS:
    void TitleChanged();

private:
    QString m_title;
    int m_size;
};

} // namespace vellix::testing
