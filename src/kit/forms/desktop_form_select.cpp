/*
 * Drives a drop-down without knowing its option type. `showEntries` stores the entries and works
 * out whether the select is usable; a tap on the input closes an open menu or, if usable, starts
 * opening it. `openMenu` builds fresh menu items from the stored entries each time, and a pressed
 * item goes back by its index to the subclass's `choose`.
 */
#include "kit/forms/desktop_form_select.h"

#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_select_menu.h"

DesktopFormSelectCore::DesktopFormSelectCore(const QString &name, DesktopFormSelectTexts texts,
                                             QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_texts(std::move(texts))
    , m_input(new DesktopSelectInput(m_texts.placeholder))
    , m_menu(new DesktopSelectMenu)
{
    m_input->setObjectName(name + QStringLiteral("-input"));
    m_menu->setObjectName(name + QStringLiteral("-menu"));
    m_menu->setTrigger(m_input);
    m_input->setOnTap([this] {
        if (m_menu->isOpen()) {
            m_menu->close();
            return;
        }
        if (m_onOpen) {
            if (m_usable) {
                m_onOpen();
            }
            return;
        }
        openMenu();
    });
}

void DesktopFormSelectCore::setOnEmpty(std::function<void()> action)
{
    m_onEmpty = std::move(action);
}

void DesktopFormSelectCore::setOnOpen(std::function<void()> action)
{
    m_onOpen = std::move(action);
}

void DesktopFormSelectCore::setEntryMinimumWidth(int width)
{
    m_entryMinimumWidth = width;
}

void DesktopFormSelectCore::showEntries(QList<Entry> entries, const std::optional<QString> &chosenKey,
                                        const QString &chosenLabel, bool submitting, bool loading)
{
    m_entries = std::move(entries);
    m_chosenKey = chosenKey;
    const bool empty = m_entries.isEmpty();
    m_usable = !submitting && !loading && (!empty || !m_texts.empty);
    m_input->setValue(chosenLabel);
    QString placeholder = m_texts.placeholder;
    // The loading text wins over the empty one, since a list that is still loading may well be
    // empty. Without a loading text, such a select shows the empty text if it has one.
    if (loading && !m_texts.loading.isEmpty()) {
        placeholder = m_texts.loading;
    } else if (empty && m_texts.empty) {
        placeholder = *m_texts.empty;
    }
    m_input->setPlaceholder(placeholder);
    m_input->setChoiceEnabled(m_usable);
    m_menu->setMenuEnabled(m_usable);
    if (!m_usable && m_menu->isOpen()) {
        m_menu->close();
    }
}

void DesktopFormSelectCore::openMenu()
{
    if (!m_usable) {
        return;
    }
    if (m_entries.isEmpty()) {
        if (m_onEmpty) {
            m_onEmpty();
        }
        return;
    }
    QList<QWidget *> items;
    for (qsizetype index = 0; index < m_entries.size(); ++index) {
        const Entry &entry = m_entries.at(index);
        // An unset optional equals no string, not even an empty key, so without a choice no entry
        // is marked.
        auto *item = new DesktopMenuItemButton(entry.label, m_chosenKey == entry.key);
        item->setObjectName(m_name + QStringLiteral("-option-") + entry.key);
        if (m_entryMinimumWidth > 0) {
            item->setMinimumWidth(m_entryMinimumWidth);
        }
        // The guarded pointer turns null when the select is destroyed, so an item that outlives it
        // does nothing.
        QPointer<DesktopFormSelectCore> self(this);
        item->setOnPressed([self, index] {
            if (!self) {
                return;
            }
            // The menu closes before the choice is reported, because the action behind `choose`
            // may show the select again or destroy it; nothing touches `self` afterwards.
            self->m_menu->close();
            self->choose(int(index));
        });
        items.append(item);
    }
    m_menu->setItems(items);
    m_menu->open();
}
