#include "app/Reader/FieldDraft.h"

#include <algorithm>

namespace lumivelle::reader {

FieldDraft::FieldDraft(int page, quorin::pdfengine::PdfFormField field, const QRectF &box, QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_field(std::move(field))
    , m_box(box)
    , m_text(m_field.Value)
    , m_optionIndex(m_field.Selected.empty() ? -1 : m_field.Selected.front())
{ }

double FieldDraft::Width() const
{
    return std::max(MinWidth, m_box.width());
}

double FieldDraft::Height() const
{
    return std::max(MinHeight, m_box.height());
}

void FieldDraft::SetText(const QString &value)
{
    if (m_text == value) {
        return;
    }
    m_text = value;
    Q_EMIT TextChanged();
}

void FieldDraft::SetOptionIndex(int value)
{
    if (m_optionIndex == value) {
        return;
    }
    m_optionIndex = value;
    Q_EMIT OptionIndexChanged();
}

double FieldDraft::FontSize() const
{
    return m_field.Multiline ? 12.0 : std::clamp(Height() * 0.62, 9.0, 22.0);
}

} // namespace lumivelle::reader
