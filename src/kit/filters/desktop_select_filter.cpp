#include "kit/filters/desktop_select_filter.h"

#include "kit/filters/desktop_filter_field.h"
#include "kit/forms/desktop_select_menu.h"

#include <QtWidgets/QHBoxLayout>

DesktopSelectInput::DesktopSelectInput(const QString &placeholder, QWidget *parent)
    : DesktopChoiceInput(QStringLiteral("keyboard_arrow_down"), placeholder, parent)
{
    setObjectName(QStringLiteral("desktop-select-input"));
}

DesktopSelectFilter::DesktopSelectFilter(const QString &label, const QList<Option> &options, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
    , m_options(options)
    , m_input(new DesktopSelectInput(label))
    , m_menu(new DesktopSelectMenu)
{
    setObjectName(QStringLiteral("desktop-select-filter"));
    m_menu->setTrigger(m_input);
    m_menu->setFocusFirstItemOnOpen(true);
    QPointer<DesktopSelectMenu> menu(m_menu);
    m_input->setOnTap([menu] {
        if (menu) {
            menu->toggle();
        }
    });
    m_field = new DesktopFilterField(label, m_menu, 160 + 68, 68, 0, this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_field);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    rebuild();
}

void DesktopSelectFilter::setValue(const QString &value)
{
    m_value = value;
    rebuild();
}

void DesktopSelectFilter::setOptions(const QList<Option> &options)
{
    if (options == m_options) {
        return;
    }
    m_options = options;
    rebuild();
}

void DesktopSelectFilter::setOnChanged(std::function<void(const QString &)> action)
{
    m_onChanged = std::move(action);
    rebuild();
}

void DesktopSelectFilter::setFilterEnabled(bool enabled)
{
    m_enabled = enabled;
    m_input->setChoiceEnabled(enabled);
    m_menu->setMenuEnabled(enabled);
    rebuild();
}

void DesktopSelectFilter::setPlaceholder(const QString &placeholder)
{
    m_input->setPlaceholder(placeholder.isEmpty() ? m_label : placeholder);
}

void DesktopSelectFilter::setInputKey(const QString &key)
{
    m_input->setObjectName(key);
}

void DesktopSelectFilter::setWidths(int inputWidth, int labelWidth)
{
    auto *old = m_field;
    m_menu->setParent(nullptr);
    m_field = new DesktopFilterField(m_label, m_menu, inputWidth + labelWidth, labelWidth, 0, this);
    layout()->replaceWidget(old, m_field);
    delete old;
    m_field->show();
}

void DesktopSelectFilter::setOffersAll(bool offers)
{
    m_offersAll = offers;
    rebuild();
}

void DesktopSelectFilter::rebuild()
{
    QString shown;
    if (!m_value.isEmpty()) {
        shown = m_value;
        for (const Option &option : std::as_const(m_options)) {
            if (option.first == m_value) {
                shown = option.second;
                break;
            }
        }
    }
    m_input->setValue(shown);

    QList<Option> entries;
    if (m_offersAll) {
        entries.append({QString(), QStringLiteral("全部")});
    }
    for (const Option &option : std::as_const(m_options)) {
        if (!option.first.isEmpty()) {
            entries.append(option);
        }
    }
    QList<QWidget *> items;
    for (const Option &entry : entries) {
        auto *item = new DesktopMenuItemButton(entry.second, entry.first == m_value);
        item->setProperty("optionValue", entry.first);
        if (m_enabled && m_onChanged) {
            const QString value = entry.first;
            QPointer<DesktopSelectFilter> guard(this);
            item->setOnPressed([guard, value] {
                if (guard && guard->m_onChanged) {
                    guard->m_onChanged(value);
                }
            });
        }
        items.append(item);
    }
    m_menu->setItems(items);
    m_menu->setMenuEnabled(m_enabled);
}
