/*
 * Carries two bounds between a number range widget and the list's value maps, each under its own
 * keys. It keeps no copy of the draft: the inputs hold it, are read on every save and are written
 * on restore and clear. The text passes through as typed, without being parsed or compared here.
 */
#include "kit/list/desktop_list_number_range_filter.h"

#include "kit/forms/desktop_text_input.h"

// The inputs' object names come from the filter's: "amount" gives "amount-minimum-input" and
// "amount-maximum-input".
DesktopListNumberRangeFilter::DesktopListNumberRangeFilter(Spec spec, std::function<void()> submitted)
    : m_spec(std::move(spec))
    , m_filter(new DesktopNumberRangeFilter(m_spec.label,
                                            m_spec.objectName + QStringLiteral("-minimum-input"),
                                            m_spec.objectName + QStringLiteral("-maximum-input")))
{
    m_filter->setObjectName(m_spec.objectName);
    // An empty callback is not connected, because calling an empty std::function throws. The
    // lambda owns the callback, and the connection ends with the widget.
    if (submitted) {
        QObject::connect(m_filter, &DesktopNumberRangeFilter::submitted, m_filter,
                         [submitted = std::move(submitted)] { submitted(); });
    }
}

QWidget *DesktopListNumberRangeFilter::widget() const
{
    return m_filter;
}

QString DesktopListNumberRangeFilter::orderKey() const
{
    // Both inputs sit in one widget, so a single key is enough to place the pair.
    return m_spec.minimum.query;
}

QList<DesktopListFilterKeys> DesktopListNumberRangeFilter::keys() const
{
    return {m_spec.minimum, m_spec.maximum};
}

void DesktopListNumberRangeFilter::draftInto(Values &values) const
{
    // An empty input is written too, as empty text, so both keys are present afterwards and
    // replace older values.
    values.insert(m_spec.minimum.query, m_filter->minimum()->text());
    values.insert(m_spec.maximum.query, m_filter->maximum()->text());
}

void DesktopListNumberRangeFilter::saveInto(Values &stored) const
{
    stored.insert(m_spec.minimum.draft, m_filter->minimum()->text());
    stored.insert(m_spec.maximum.draft, m_filter->maximum()->text());
}

void DesktopListNumberRangeFilter::restore(const Values &stored, const Current &current)
{
    // Each bound is looked up by its own keys, independently of the other.
    m_filter->minimum()->setText(m_spec.minimum.restored(stored, current(m_spec.minimum.query)));
    m_filter->maximum()->setText(m_spec.maximum.restored(stored, current(m_spec.maximum.query)));
}

void DesktopListNumberRangeFilter::clear()
{
    m_filter->minimum()->setText(QString());
    m_filter->maximum()->setText(QString());
}

std::optional<QString> DesktopListNumberRangeFilter::focusKeyOf(const QWidget *now) const
{
    if (holds(m_filter->minimum(), now)) {
        return m_spec.minimum.focus;
    }
    if (holds(m_filter->maximum(), now)) {
        return m_spec.maximum.focus;
    }
    return std::nullopt;
}

QWidget *DesktopListNumberRangeFilter::focusTarget(const QString &key) const
{
    // The minimum is tested first, so the two focus keys must differ for the maximum to be
    // reached.
    if (key == m_spec.minimum.focus) {
        return m_filter->minimum()->input();
    }
    if (key == m_spec.maximum.focus) {
        return m_filter->maximum()->input();
    }
    return nullptr;
}
