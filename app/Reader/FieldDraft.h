#pragma once

#include "engine/forms/PdfFormField.h"

#include <QObject>
#include <QRectF>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace lumivelle::reader {

// The in-place value editor of one form field, laid over the field's box on the page (DIP). The view
// binds Text or OptionIndex both ways, so the typed value or chosen option lands here. UI thread.
class FieldDraft : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the reader")
    Q_PROPERTY(int page READ Page CONSTANT)
    Q_PROPERTY(double left READ Left CONSTANT)
    Q_PROPERTY(double top READ Top CONSTANT)
    Q_PROPERTY(double width READ Width CONSTANT)
    Q_PROPERTY(double height READ Height CONSTANT)
    Q_PROPERTY(QStringList options READ Options CONSTANT)
    Q_PROPERTY(QString text READ Text WRITE SetText NOTIFY TextChanged)
    Q_PROPERTY(int optionIndex READ OptionIndex WRITE SetOptionIndex NOTIFY OptionIndexChanged)
    Q_PROPERTY(bool isChoice READ IsChoice CONSTANT)
    Q_PROPERTY(bool isText READ IsText CONSTANT)
    Q_PROPERTY(double fontSize READ FontSize CONSTANT)
    Q_PROPERTY(bool multiline READ Multiline CONSTANT)
    Q_PROPERTY(bool password READ Password CONSTANT)
    Q_PROPERTY(QString tooltip READ Tooltip CONSTANT)

public:
    // The smallest editor, so that a tiny field can still be typed into.
    static constexpr double MinWidth = 24;
    static constexpr double MinHeight = 16;

    FieldDraft(int page, quorin::pdfengine::PdfFormField field, const QRectF &box, QObject *parent = nullptr);

    [[nodiscard]] int Page() const { return m_page; }
    [[nodiscard]] const quorin::pdfengine::PdfFormField &Field() const { return m_field; }
    [[nodiscard]] double Left() const { return m_box.left(); }
    [[nodiscard]] double Top() const { return m_box.top(); }
    [[nodiscard]] double Width() const;
    [[nodiscard]] double Height() const;
    [[nodiscard]] const QStringList &Options() const { return m_field.Options; }
    [[nodiscard]] const QString &Text() const { return m_text; }
    void SetText(const QString &value);
    // The chosen option, -1 for none.
    [[nodiscard]] int OptionIndex() const { return m_optionIndex; }
    void SetOptionIndex(int value);
    [[nodiscard]] bool IsChoice() const { return m_field.IsChoice(); }
    [[nodiscard]] bool IsText() const { return !IsChoice(); }
    // 12 for a multi-line field; otherwise in proportion to the editor's height, within 9 to 22.
    [[nodiscard]] double FontSize() const;
    // What the editor shows of the field: Enter makes a new line, the typing is masked, its accessible name.
    [[nodiscard]] bool Multiline() const { return m_field.Multiline; }
    [[nodiscard]] bool Password() const { return m_field.Password; }
    [[nodiscard]] const QString &Tooltip() const { return m_field.Tooltip; }

Q_SIGNALS:
    void TextChanged();
    void OptionIndexChanged();

private:
    int m_page;
    quorin::pdfengine::PdfFormField m_field;
    QRectF m_box;
    QString m_text;
    int m_optionIndex;
};

} // namespace lumivelle::reader
