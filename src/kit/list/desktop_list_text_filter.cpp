/*
 * Joins a text input to the interface of a list's filters. The text as typed lives only in the
 * input: `draftInto` hands it to a search under the query key, `saveInto` keeps it under the draft
 * key, and `restore` puts a text back.
 */
#include "kit/list/desktop_list_text_filter.h"

#include "kit/forms/desktop_text_input.h"

// `m_filter` is built from `m_spec`, not from the moved-from parameter, so `m_spec` must stay
// declared before it.
DesktopListTextFilter::DesktopListTextFilter(Spec spec, std::function<void()> submitted)
    : m_spec(std::move(spec))
    , m_filter(new DesktopTextFilter(m_spec.label, m_spec.options))
{
    m_filter->setObjectName(m_spec.objectName);
    m_filter->setInputKey(m_spec.inputKey);
    if (submitted) {
        // The widget is the connection's context, so the callback goes away with it; the lambda
        // owns `submitted` and needs nothing of this object.
        QObject::connect(m_filter, &DesktopTextFilter::submitted, m_filter,
                         [submitted = std::move(submitted)] { submitted(); });
    }
}

QString DesktopListTextFilter::draft() const
{
    return m_filter->text();
}

void DesktopListTextFilter::setEnabled(bool enabled)
{
    m_filter->setFilterEnabled(enabled);
}

QWidget *DesktopListTextFilter::widget() const
{
    return m_filter;
}

QString DesktopListTextFilter::orderKey() const
{
    return m_spec.keys.query;
}

QList<DesktopListFilterKeys> DesktopListTextFilter::keys() const
{
    return {m_spec.keys};
}

void DesktopListTextFilter::draftInto(Values &values) const
{
    // With `appliesTrimmed`, a typed "ab " searches as "ab", while `saveInto` still keeps "ab ".
    values.insert(m_spec.keys.query, m_spec.appliesTrimmed ? draft().trimmed() : draft());
}

void DesktopListTextFilter::saveInto(Values &stored) const
{
    stored.insert(m_spec.keys.draft, draft());
}

void DesktopListTextFilter::restore(const Values &stored, const Current &current)
{
    m_filter->setText(m_spec.keys.restored(stored, current(m_spec.keys.query)));
}

void DesktopListTextFilter::clear()
{
    m_filter->setText(QString());
}

std::optional<QString> DesktopListTextFilter::focusKeyOf(const QWidget *now) const
{
    if (holds(m_filter, now)) {
        return m_spec.keys.focus;
    }
    return std::nullopt;
}

QWidget *DesktopListTextFilter::focusTarget(const QString &key) const
{
    // Leads to the editor inside the input; a key of another filter gives nullptr.
    return key == m_spec.keys.focus ? m_filter->input()->editor() : nullptr;
}
