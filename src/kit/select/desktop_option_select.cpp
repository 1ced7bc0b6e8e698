#include "kit/select/desktop_option_select.h"

#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/select/desktop_option_list.h"

DesktopOptionSelectView::DesktopOptionSelectView(QWidget *parent)
    : DesktopOptionMenuView(QStringLiteral("desktop-option-select"), parent)
{
    rebuildMenu();
}

void DesktopOptionSelectView::setLabels(const QStringList &labels)
{
    m_labels = labels;
    refreshRows();
}

void DesktopOptionSelectView::setValueLabel(const std::optional<QString> &label, int selectedIndex)
{
    input()->setValue(label.value_or(QString()));
    m_selectedIndex = selectedIndex;
    refreshRows();
}

void DesktopOptionSelectView::setSearchable(bool searchable)
{
    if (m_searchable == searchable) {
        return;
    }
    m_searchable = searchable;
    rebuildMenu();
}

void DesktopOptionSelectView::setOnPickedIndex(std::function<void(int)> action)
{
    m_onPicked = std::move(action);
}

void DesktopOptionSelectView::setOnClearAction(std::function<void()> action)
{
    m_onClear = std::move(action);
    if (m_onClear) {
        input()->setOnClear([this] {
            menu()->close();
            if (m_onClear) {
                m_onClear();
            }
        });
    } else {
        input()->setOnClear(nullptr);
    }
}

int DesktopOptionSelectView::optionCount() const
{
    return int(m_labels.size());
}

QString DesktopOptionSelectView::optionLabel(int index) const
{
    return m_labels.at(index);
}

DesktopOptionRow DesktopOptionSelectView::optionRow(int index) const
{
    return DesktopOptionRow{m_labels.at(index), index == m_selectedIndex, isSelectEnabled(), std::nullopt};
}

void DesktopOptionSelectView::optionPicked(int index)
{
    menu()->close();
    if (m_onPicked) {
        m_onPicked(index);
    }
}

void DesktopOptionSelectView::rebuildMenu()
{
    QList<QWidget *> items;
    m_filter = nullptr;
    if (m_searchable) {
        m_filter = new DesktopTextInput(1);
        m_filter->setObjectName(QStringLiteral("desktop-option-select-filter"));
        m_filter->setHint(QStringLiteral("输入关键词筛选"));
        m_filter->setMarksChanged(true);
        // The menu hands the focus only to entries that take it; the box passes it to its editor.
        m_filter->setFocusPolicy(Qt::StrongFocus);
        m_filter->setFixedWidth(240);
        m_filter->setContentsMargins(8, 4, 8, 4);
        followFilter(m_filter);
        items.append(m_filter);
    }
    items.append(createList());
    menu()->setItems(items);
    refreshRows();
}
