/*
 * Runs a form's bound writes in the order they were added, and maps each kind of control to the
 * setter that shows its value. Each entry wraps a read, a comparison and a write; update first
 * runs the preparatory steps, then the entries, then drops those whose guard is gone.
 */
#include "kit/forms/desktop_form_binding.h"

#include "kit/forms/desktop_choice_input.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_line_items.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"

#include <QtWidgets/QWidget>

void desktopFormShowValue(DesktopTextInput *input, const QString &text)
{
    setDesktopCellText(input, text);
}

void desktopFormShowValue(QLabel *label, const QString &text)
{
    setDesktopCellText(label, text);
}

void desktopFormShowValue(DesktopReadonlyInput *input, const QString &text)
{
    input->setValue(text);
}

void desktopFormShowValue(DesktopChoiceInput *input, const QString &text)
{
    input->setValue(text);
}

void desktopFormShowValue(
    DesktopChoiceBar *bar,
    const std::tuple<QList<DesktopChoiceBar::Choice>, std::optional<QString>, bool> &shown)
{
    bar->setChoices(std::get<0>(shown), std::get<1>(shown), std::get<2>(shown));
}

struct DesktopFormBinding::Entry
{
    QPointer<QObject> guard;
    // Tells a binding made without a guard, which runs for as long as the form binding lives, from
    // one whose guard was destroyed: `guard` is null in both.
    bool guarded = false;
    std::function<void()> apply;
};

DesktopFormBinding::DesktopFormBinding(QWidget *page, std::function<bool()> bound)
    : m_page(page)
    , m_bound(std::move(bound))
{}

DesktopFormBinding::~DesktopFormBinding() = default;

void DesktopFormBinding::add(QObject *guard, std::function<void()> apply)
{
    auto entry = std::make_shared<Entry>();
    entry->guard = guard;
    entry->guarded = guard != nullptr;
    entry->apply = std::move(apply);
    m_entries.push_back(std::move(entry));
}

void DesktopFormBinding::error(DesktopFormField *field, std::function<QString()> message)
{
    // The field is its own guard, so the captured pointer is not used once the field is destroyed.
    show(field, std::move(message), [field](const QString &text) { field->setError(text); });
}

void DesktopFormBinding::beforeEachUpdate(std::function<void()> step)
{
    m_before.push_back(std::move(step));
}

void DesktopFormBinding::update()
{
    // A control's callback can call update while a write is in progress; the flag stops that from
    // recursing.
    if (m_writing || (m_bound && !m_bound())) {
        return;
    }
    m_writing = true;
    for (const std::function<void()> &step : m_before) {
        step();
    }
    // By index and by a held entry: a write may bind more (a line item's new cells), which then show in
    // this same update.
    for (std::size_t index = 0; index < m_entries.size(); ++index) {
        const std::shared_ptr<Entry> entry = m_entries[index];
        if (!entry->guarded || entry->guard) {
            entry->apply();
        }
    }
    // Ended entries are removed only after the loop, as erasing inside it would shift the indexes.
    std::erase_if(m_entries,
                  [](const std::shared_ptr<Entry> &entry) { return entry->guarded && !entry->guard; });
    m_writing = false;
}

void DesktopFormBinding::markChanged() const
{
    if (m_page) {
        DesktopWorkspaceEditScope::markChanged(m_page);
    }
}
