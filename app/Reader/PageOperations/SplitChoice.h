#pragma once

#include "app/Reader/PageOperations/PagePlans.h"

#include <QObject>
#include <QVariant>

#include <optional>

namespace lumivelle::reader {

// The choices of a split, as its drop-down shows them: every N pages (N is the size), each page, or a new
// file at each selected page. The three flags are views of one mode, so exactly one is always true:
// setting a flag chooses its mode, clearing one does nothing. The size may be empty while it is typed.
class SplitChoice : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int splitMode READ ModeValue WRITE SetModeValue NOTIFY ModeChanged)
    Q_PROPERTY(bool splitEveryN READ EveryN WRITE SetEveryN NOTIFY ModeChanged)
    Q_PROPERTY(bool splitEachPage READ EachPage WRITE SetEachPage NOTIFY ModeChanged)
    Q_PROPERTY(bool splitBeforeSelected READ BeforeSelected WRITE SetBeforeSelected NOTIFY ModeChanged)
    Q_PROPERTY(QVariant splitSize READ SizeValue WRITE SetSizeValue NOTIFY SizeChanged)

public:
    explicit SplitChoice(QObject *parent = nullptr);

    [[nodiscard]] SplitMode Mode() const { return m_mode; }
    void SetMode(SplitMode value);
    [[nodiscard]] const std::optional<double> &Size() const { return m_size; }
    void SetSize(std::optional<double> value);

    // The mode as its number; a number that names no mode is ignored.
    [[nodiscard]] int ModeValue() const { return static_cast<int>(m_mode); }
    void SetModeValue(int value);
    [[nodiscard]] bool EveryN() const { return m_mode == SplitMode::EveryN; }
    void SetEveryN(bool value);
    [[nodiscard]] bool EachPage() const { return m_mode == SplitMode::EachPage; }
    void SetEachPage(bool value);
    [[nodiscard]] bool BeforeSelected() const { return m_mode == SplitMode::BeforeSelected; }
    void SetBeforeSelected(bool value);
    // The size as QML has it: a number, or null while none is given (a value that is no finite number too).
    [[nodiscard]] QVariant SizeValue() const;
    void SetSizeValue(const QVariant &value);

    // The pages of each part of a split of pageCount pages, by the current choices.
    [[nodiscard]] std::vector<std::vector<int>> Groups(int pageCount, const std::vector<int> &selected) const;

Q_SIGNALS:
    void ModeChanged();
    void SizeChanged();

private:
    void Choose(bool chosen, SplitMode value);

    SplitMode m_mode = SplitMode::EveryN;
    std::optional<double> m_size = 1.0;
};

} // namespace lumivelle::reader
