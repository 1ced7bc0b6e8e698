/*
 * Lets the user pick one option by its value, in one of two forms fixed at construction: a
 * searchable option select, or an input that toggles a plain menu. Setters store the value, the
 * options and the flags, and rebuild() pushes them into whichever form is in use. A pick is only
 * reported through the callback; m_value changes in setValue alone, so the owner has to pass the
 * picked value back. The visible cell is a DesktopFilterField, which placeField replaces when
 * widths or neighbours change.
 */
#include "kit/filters/desktop_select_filter.h"

#include "kit/filters/desktop_filter_field.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/select/desktop_option_select.h"

#include <QtWidgets/QHBoxLayout>

// Being a type of its own lets DesktopFilterTheme recognise it and leave the icon buttons inside
// it at their own size.
DesktopSelectInput::DesktopSelectInput(const QString &placeholder, QWidget *parent)
    : DesktopChoiceInput(QStringLiteral("keyboard_arrow_down"), placeholder, parent)
{
    setObjectName(QStringLiteral("desktop-select-input"));
}

DesktopSelectFilter::DesktopSelectFilter(const QString &label, const QList<Option> &options, QWidget *parent)
    : DesktopSelectFilter(label, options, false, parent)
{}

// In an option, first is the value and second the text shown. m_input, m_menu and m_control are
// derived from m_search, so m_search has to be initialised before them.
DesktopSelectFilter::DesktopSelectFilter(const QString &label, const QList<Option> &options, bool searchable,
                                         QWidget *parent)
    : QWidget(parent)
    , m_label(label)
    , m_options(options)
    , m_search(searchable ? new DesktopOptionSelect<Option>(
                                QStringLiteral("desktop-select-filter"),
                                [](const Option &option) { return option.second; },
                                [](const Option &option) { return option.first; },
                                DesktopOptionSelectTexts{label, std::nullopt, QString()})
                          : nullptr)
    , m_input(m_search ? m_search->input() : new DesktopSelectInput(label))
    , m_menu(m_search ? m_search->menu() : new DesktopSelectMenu)
    , m_control(m_search ? static_cast<QWidget *>(m_search) : m_menu)
{
    setObjectName(QStringLiteral("desktop-select-filter"));
    if (m_search) {
        m_search->setSearchable(true);
        m_search->setOnChanged([this](const Option &option) {
            // Both conditions are read at the moment of the pick, so a changed callback or enabled
            // flag needs no new handler in this form.
            if (m_enabled && m_onChanged) {
                m_onChanged(option.first);
            }
        });
    } else {
        m_menu->setTrigger(m_input);
        m_menu->setFocusFirstItemOnOpen(true);
        QPointer<DesktopSelectMenu> menu(m_menu);
        m_input->setOnTap([menu] {
            if (menu) {
                menu->toggle();
            }
        });
    }
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // placeField works on layout(), so the layout has to be installed first.
    placeField(m_inputWidth, m_labelWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    rebuild();
}

DesktopSelectFilter::~DesktopSelectFilter() = default;

DesktopOptionSelectView *DesktopSelectFilter::searchSelect() const
{
    return m_search;
}

// A field fixes its width when constructed, so new widths need a new field. Its width is the sum
// of both parts, yet the field's 40 % cap still holds: input 120 plus label 120 gives 240, of
// which the label gets 96 and the control 144.
void DesktopSelectFilter::placeField(int inputWidth, int labelWidth)
{
    m_inputWidth = inputWidth;
    m_labelWidth = labelWidth;
    QWidget *control = m_row ? m_row : m_control;
    auto *old = m_field;
    // The control has to leave the old field before that field is deleted, because a QWidget
    // deletes its children with it.
    control->setParent(nullptr);
    m_field = new DesktopFilterField(m_label, control, inputWidth + labelWidth, labelWidth, 0, this);
    if (old) {
        layout()->replaceWidget(old, m_field);
        delete old;
    } else {
        layout()->addWidget(m_field);
    }
    // A child created under a parent that is already visible stays hidden until it is shown.
    m_field->show();
}

void DesktopSelectFilter::addBeside(QWidget *widget)
{
    // The row is made on the first call and reused later, so further widgets line up to the right.
    // The control has stretch 1 and gives up the room they need; the cell's total width stays the
    // same.
    if (!m_row) {
        m_row = new QWidget;
        m_row->setObjectName(QStringLiteral("desktop-select-filter-row"));
        auto *row = new QHBoxLayout(m_row);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        m_control->setParent(m_row);
        row->addWidget(m_control, 1);
        // Changing a widget's parent hides it, so the control has to be shown again.
        m_control->show();
    }
    static_cast<QHBoxLayout *>(m_row->layout())->addWidget(widget, 0, Qt::AlignVCenter);
    placeField(m_inputWidth, m_labelWidth);
}

void DesktopSelectFilter::setOnClear(std::function<void()> action)
{
    if (m_search) {
        m_search->setOnClearAction(std::move(action));
    } else {
        QPointer<DesktopSelectMenu> menu(m_menu);
        // The menu closes before the action runs, since the action may lead to setValue and so to
        // a rebuild that replaces the menu's items. An empty action is handed on as an empty
        // function and not wrapped, so the input can tell that there is nothing to call.
        m_input->setOnClear(action ? std::function<void()>([menu, action] {
            if (menu) {
                menu->close();
            }
            action();
        })
                                   : std::function<void()>());
    }
}

void DesktopSelectFilter::setValue(const QString &value)
{
    m_value = value;
    rebuild();
}

void DesktopSelectFilter::setOptions(const QList<Option> &options)
{
    // Setting an equal list again leaves the existing menu items in place instead of creating them
    // anew.
    if (options == m_options) {
        return;
    }
    m_options = options;
    rebuild();
}

void DesktopSelectFilter::setOnChanged(std::function<void(const QString &)> action)
{
    m_onChanged = std::move(action);
    // Plain menu items get a press handler only if a callback exists when they are built, so items
    // made earlier have to be replaced.
    rebuild();
}

void DesktopSelectFilter::setFilterEnabled(bool enabled)
{
    m_enabled = enabled;
    if (m_search) {
        m_search->setSelectEnabled(enabled);
    } else {
        m_input->setChoiceEnabled(enabled);
        m_menu->setMenuEnabled(enabled);
    }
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
    placeField(inputWidth, labelWidth);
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
        // A value missing from the options is shown as it is: with the single option ("1", "One"),
        // the value "7" shows "7" and the value "1" shows "One".
        shown = m_value;
        for (const Option &option : std::as_const(m_options)) {
            if (option.first == m_value) {
                shown = option.second;
                break;
            }
        }
    }
    QList<Option> entries;
    if (m_offersAll) {
        // This entry carries the empty value, so picking it reports an empty string, which
        // setValue treats as no choice.
        entries.append({QString(), QStringLiteral("全部")});
    }
    for (const Option &option : std::as_const(m_options)) {
        // Options with an empty value are left out, which keeps "全部" the only entry that can stand
        // for no choice.
        if (!option.first.isEmpty()) {
            entries.append(option);
        }
    }
    if (m_search) {
        m_search->setOptions(entries);
        m_search->setValue(m_value.isEmpty() ? std::nullopt : std::optional<Option>(Option{m_value, shown}));
        return;
    }
    m_input->setValue(shown);

    QList<QWidget *> items;
    for (const Option &entry : entries) {
        // An empty m_value matches the "全部" entry, so that one is marked as chosen when it is
        // offered.
        auto *item = new DesktopMenuItemButton(entry.second, entry.first == m_value);
        item->setProperty("optionValue", entry.first);
        if (m_enabled && m_onChanged) {
            const QString value = entry.first;
            // The handler belongs to a menu item, so it checks that the filter still exists and
            // reads the callback at the time of the press.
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
