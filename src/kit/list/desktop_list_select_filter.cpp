/*
 * Ties a draft value to a select widget in both directions. A choice or a clear in the widget
 * updates the draft first and then runs the callback, while draftChanged() pushes the draft into
 * the widget. Saving and restoring go through the spec's keys, and the chosen label travels beside
 * the draft when a label key is set.
 */
#include "kit/list/desktop_list_select_filter.h"

#include "kit/filters/desktop_filter_status_tools.h"
#include "kit/forms/desktop_choice_input.h"

#include <algorithm>

// The base copies what it needs from `spec.keys` before `spec` is moved. The select is then built
// from m_spec, so m_spec must stay declared before m_filter.
DesktopListSelectFilter::DesktopListSelectFilter(Spec spec, std::function<void(const QString &value)> chosen)
    : DesktopListChoiceFilter(spec.keys)
    , m_spec(std::move(spec))
    , m_filter(new DesktopSelectFilter(m_spec.label, m_spec.options, m_spec.searchable))
{
    m_filter->setObjectName(m_spec.objectName);
    if (!m_spec.defaultValue.isEmpty() || m_spec.clearable) {
        m_filter->setOffersAll(false);
        setDraft(m_spec.defaultValue);
    }
    if (m_spec.statusTools) {
        m_tools = new DesktopFilterStatusTools;
        m_tools->setPartNames(m_spec.objectName);
        m_filter->addBeside(m_tools);
    }
    if (m_spec.clearable) {
        // Takes its own copy of `chosen`, because the change handler below moves the original
        // away.
        m_filter->setOnClear([this, chosen] {
            m_draftLabel.clear();
            setDraft(m_spec.defaultValue);
            if (chosen) {
                chosen(draft());
            }
        });
    }
    m_filter->setInputKey(m_spec.inputKey);
    m_filter->setWidths(m_spec.inputWidth, m_spec.labelWidth);
    if (!m_spec.placeholder.isEmpty()) {
        m_filter->setPlaceholder(m_spec.placeholder);
    }
    m_filter->setOnChanged([this, chosen = std::move(chosen)](const QString &value) {
        // The label is settled before `chosen` runs, so the callback can already read
        // draftLabel(). A value missing from the select's current options leaves it empty.
        if (!m_spec.labelKey.isEmpty()) {
            m_draftLabel.clear();
            if (!value.isEmpty()) {
                for (const Option &option : m_filter->options()) {
                    if (option.first == value) {
                        m_draftLabel = option.second;
                        break;
                    }
                }
            }
        }
        setDraft(value);
        if (chosen) {
            chosen(value);
        }
    });
}

void DesktopListSelectFilter::draftChanged()
{
    m_filter->setValue(draft());
}

void DesktopListSelectFilter::showDraft(bool onlyOffered)
{
    // Only the display falls back: with options "1" and "2", a draft of "7" shows as empty while
    // draft() still returns "7".
    const bool offered =
        !onlyOffered || std::any_of(m_spec.options.cbegin(), m_spec.options.cend(),
                                    [this](const Option &option) { return option.first == draft(); });
    const QString shown = offered ? draft() : QString();
    if (m_filter->value() != shown) {
        m_filter->setValue(shown);
    }
}

void DesktopListSelectFilter::setEnabled(bool enabled)
{
    // m_enabled starts without a value, so the first call is passed on whichever state it asks
    // for.
    if (m_enabled != enabled) {
        m_enabled = enabled;
        m_filter->setFilterEnabled(enabled);
    }
}

QWidget *DesktopListSelectFilter::widget() const
{
    return m_filter;
}

void DesktopListSelectFilter::saveInto(Values &stored) const
{
    DesktopListChoiceFilter::saveInto(stored);
    if (!m_spec.labelKey.isEmpty()) {
        stored.insert(QStringLiteral("draft.") + m_spec.labelKey, m_draftLabel);
    }
}

void DesktopListSelectFilter::restore(const Values &stored, const Current &current)
{
    const QString restored = m_spec.keys.restored(stored, current(m_spec.keys.query));
    setDraft(restored.isEmpty() ? m_spec.defaultValue : restored);
    if (!m_spec.labelKey.isEmpty()) {
        const QString draftKey = QStringLiteral("draft.") + m_spec.labelKey;
        // Tests for the key rather than for text, so a label saved as empty stays empty instead of
        // falling back to the one under the plain label key.
        m_draftLabel = stored.contains(draftKey) ? stored.value(draftKey) : stored.value(m_spec.labelKey);
    }
}

void DesktopListSelectFilter::clear()
{
    setDraft(m_spec.defaultValue);
    m_draftLabel.clear();
}

QWidget *DesktopListSelectFilter::focusInput() const
{
    return m_filter->isHidden() ? nullptr : m_filter->input();
}
