#include "kit/list/desktop_list_paged_select_filter.h"

#include "kit/filters/desktop_filter_field.h"
#include "kit/filters/desktop_select_filter.h"

DesktopListPagedSelectFilter::DesktopListPagedSelectFilter(Spec spec)
    : m_spec(std::move(spec))
    , m_select(m_spec.make())
    , m_field(new DesktopFilterField(m_spec.label, m_select, m_spec.inputWidth + m_spec.labelWidth,
                                     m_spec.labelWidth))
{
    m_field->setObjectName(m_spec.objectName);
    m_select->setObjectName(m_spec.objectName + QStringLiteral("-input"));
    m_select->setOnChanged([this](const QString &id) { setDraft(id); });
}

void DesktopListPagedSelectFilter::setDraft(const QString &value)
{
    m_draft = value;
    m_select->setValue(value);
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

QString DesktopListPagedSelectFilter::orderKey() const
{
    return m_spec.keys.query;
}

QList<DesktopListFilterKeys> DesktopListPagedSelectFilter::keys() const
{
    return {m_spec.keys};
}

void DesktopListPagedSelectFilter::draftInto(Values &values) const
{
    values.insert(m_spec.keys.query, m_draft);
}

void DesktopListPagedSelectFilter::saveInto(Values &stored) const
{
    stored.insert(m_spec.keys.draft, m_draft);
}

void DesktopListPagedSelectFilter::restore(const Values &stored, const Current &current)
{
    setDraft(m_spec.keys.restored(stored, current(m_spec.keys.query)));
}

void DesktopListPagedSelectFilter::clear()
{
    setDraft(QString());
}

std::optional<QString> DesktopListPagedSelectFilter::focusKeyOf(const QWidget *now) const
{
    if (!m_spec.keys.focus.isEmpty() && holds(m_field, now)) {
        return m_spec.keys.focus;
    }
    return std::nullopt;
}

QWidget *DesktopListPagedSelectFilter::focusTarget(const QString &key) const
{
    if (m_spec.keys.focus.isEmpty() || key != m_spec.keys.focus) {
        return nullptr;
    }
    return m_select->input();
}
