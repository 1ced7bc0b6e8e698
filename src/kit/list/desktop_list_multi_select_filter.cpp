/*
 * Keeps the chosen values in m_draft and mirrors them in the select. The user's choice, restore
 * and clear all go through setDraft, which cleans the list before showing it. joined and split
 * carry the draft to and from the single text in the value maps, so an option's value must not
 * contain a comma itself.
 */
#include "kit/list/desktop_list_multi_select_filter.h"

#include "kit/filters/desktop_filter_field.h"
#include "kit/filters/desktop_select_filter.h"

namespace {

const QChar separator = QLatin1Char(',');

} // namespace

QString DesktopListMultiSelectFilter::joined(const QStringList &values)
{
    return values.join(separator);
}

QStringList DesktopListMultiSelectFilter::split(const QString &text)
{
    QStringList values;
    // Empty parts are skipped before trimming: "a,,b" gives a and b, while "a, ,b" also gives an
    // empty middle value, which setDraft drops.
    for (const QString &part : text.split(separator, Qt::SkipEmptyParts)) {
        values.append(part.trimmed());
    }
    return values;
}

// m_spec is declared before the two widgets, so their initialisers can read it once the argument
// has been moved in. The select's callbacks capture this, so the filter must stay in place for as
// long as they can run.
DesktopListMultiSelectFilter::DesktopListMultiSelectFilter(
    Spec spec, std::function<void(const QStringList &values)> chosen)
    : m_spec(std::move(spec))
    , m_select(new DesktopMultiOptionSelect<QString>([this](const QString &value) { return labelOf(value); }))
    , m_field(new DesktopFilterField(m_spec.label, m_select, m_spec.width, m_spec.labelWidth))
{
    m_field->setObjectName(m_spec.objectName);
    m_select->setObjectName(m_spec.inputKey);
    QStringList offered;
    for (const Option &option : std::as_const(m_spec.options)) {
        // The select is given bare values; the text for each comes from labelOf.
        offered.append(option.first);
    }
    m_select->setOptions(offered);
    m_select->setOnChanged([this, chosen = std::move(chosen)](const QList<QString> &values) {
        // Runs first so that the callback receives the cleaned draft, not the raw selection.
        setDraft(values);
        if (chosen) {
            chosen(m_draft);
        }
    });
}

QString DesktopListMultiSelectFilter::labelOf(const QString &value) const
{
    for (const Option &option : m_spec.options) {
        if (option.first == value) {
            return option.second;
        }
    }
    return value;
}

void DesktopListMultiSelectFilter::setDraft(const QStringList &values)
{
    // A value is chosen once, and an empty one would join to a stray separator.
    m_draft.clear();
    // Keeps the first of each repeat in place: b, "", a, b becomes b, a.
    for (const QString &value : values) {
        if (!value.isEmpty() && !m_draft.contains(value)) {
            m_draft.append(value);
        }
    }
    m_select->setSelected(m_draft);
}

QWidget *DesktopListMultiSelectFilter::widget() const
{
    return m_field;
}

QString DesktopListMultiSelectFilter::orderKey() const
{
    return m_spec.keys.query;
}

QList<DesktopListFilterKeys> DesktopListMultiSelectFilter::keys() const
{
    return {m_spec.keys};
}

void DesktopListMultiSelectFilter::draftInto(Values &values) const
{
    values.insert(m_spec.keys.query, joined(m_draft));
}

void DesktopListMultiSelectFilter::saveInto(Values &stored) const
{
    stored.insert(m_spec.keys.draft, joined(m_draft));
}

void DesktopListMultiSelectFilter::restore(const Values &stored, const Current &current)
{
    setDraft(split(m_spec.keys.restored(stored, current(m_spec.keys.query))));
}

void DesktopListMultiSelectFilter::clear()
{
    setDraft({});
}

std::optional<QString> DesktopListMultiSelectFilter::focusKeyOf(const QWidget *now) const
{
    // A filter without a focus key does not report the focus, since focusTarget could not find it
    // again by an empty key.
    if (!m_spec.keys.focus.isEmpty() && holds(m_select, now)) {
        return m_spec.keys.focus;
    }
    return std::nullopt;
}

QWidget *DesktopListMultiSelectFilter::focusTarget(const QString &key) const
{
    // Without the empty test, an empty key would match a filter that has no focus key. A hidden
    // field gives no target either.
    if (m_spec.keys.focus.isEmpty() || key != m_spec.keys.focus || m_field->isHidden()) {
        return nullptr;
    }
    return m_select->input();
}
