#include "kit/list/desktop_list_paged_select_filter.h"

#include "kit/filters/desktop_filter_field.h"
#include "kit/filters/desktop_select_filter.h"

DesktopListPagedSelectFilter::DesktopListPagedSelectFilter(Spec spec)
    : DesktopListChoiceFilter(spec.keys)
    , m_spec(std::move(spec))
    , m_select(m_spec.make())
    , m_field(new DesktopFilterField(m_spec.label, m_select, m_spec.inputWidth + m_spec.labelWidth,
                                     m_spec.labelWidth))
{
    m_field->setObjectName(m_spec.objectName);
    m_select->setObjectName(m_spec.objectName + QStringLiteral("-input"));
    m_select->setOnChanged([this](const QString &id) { setDraft(id); });
}

void DesktopListPagedSelectFilter::draftChanged()
{
    m_select->setValue(draft());
}

void DesktopListPagedSelectFilter::setEnabled(bool enabled)
{
    if (m_select->isSelectEnabled() != enabled) {
        m_select->setSelectEnabled(enabled);
    }
}

QWidget *DesktopListPagedSelectFilter::widget() const
{
    return m_field;
}

QWidget *DesktopListPagedSelectFilter::focusInput() const
{
    return m_select->input();
}
