/*
 * Offers a single choice from a list of labels, with an optional filter box, clear action and
 * texts for the loading and empty states. It works on indexes only: a pick closes the menu and
 * reports the index, and the shown value changes when setValueLabel is called. A tap on the input
 * closes an open menu, or else goes to the owner's open action if there is one and to openMenu if
 * not. Switching the filter box on or off builds the menu entries anew, so settings of the list
 * are stored here and applied again.
 */
#include "kit/select/desktop_option_select.h"

#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/select/desktop_option_list.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QLineEdit>

DesktopOptionSelectView::DesktopOptionSelectView(QWidget *parent)
    : DesktopOptionMenuView(QStringLiteral("desktop-option-select"), parent)
{
    rebuildMenu();
    // Replaces the tap action set by the base constructor, so that the open and empty actions get
    // their turn.
    input()->setOnTap([this] { tap(); });
}

void DesktopOptionSelectView::setPartNames(const QString &name)
{
    input()->setObjectName(name + QStringLiteral("-input"));
    menu()->setObjectName(name + QStringLiteral("-menu"));
}

void DesktopOptionSelectView::setTexts(DesktopOptionSelectTexts texts)
{
    m_texts = std::move(texts);
    setHint(m_texts.placeholder);
}

void DesktopOptionSelectView::setOnEmpty(std::function<void()> action)
{
    m_onEmpty = std::move(action);
}

void DesktopOptionSelectView::setOnOpen(std::function<void()> action)
{
    m_onOpen = std::move(action);
}

void DesktopOptionSelectView::setEntryMinimumWidth(int width)
{
    // Stored as well as applied, because rebuildMenu creates a new list that has to be given the
    // width again.
    m_entryMinimumWidth = width;
    if (listView()) {
        listView()->setLeastWidth(width);
    }
}

void DesktopOptionSelectView::showUsable(bool submitting, bool loading)
{
    const bool empty = m_labels.isEmpty();
    // Without labels the select is disabled only if an empty text is set. Without that text it
    // stays usable, so a tap can still reach the empty action.
    const bool usable = !submitting && !loading && (!empty || !m_texts.empty);
    QString placeholder = m_texts.placeholder;
    // Loading comes before empty: with no labels yet and both texts set, the loading text shows
    // until loading ends.
    if (loading && !m_texts.loading.isEmpty()) {
        placeholder = m_texts.loading;
    } else if (empty && m_texts.empty) {
        placeholder = *m_texts.empty;
    }
    setHint(placeholder);
    // Skipped when nothing changes, as setSelectEnabled also rebuilds the rows.
    if (usable != isSelectEnabled()) {
        setSelectEnabled(usable);
    }
    if (!usable && menu()->isOpen()) {
        menu()->close();
    }
}

void DesktopOptionSelectView::tap()
{
    if (menu()->isOpen()) {
        menu()->close();
        return;
    }
    // With an open action set, the tap only tells the owner; the menu stays shut until openMenu is
    // called, for instance once the options have arrived.
    if (m_onOpen) {
        if (isSelectEnabled()) {
            m_onOpen();
        }
        return;
    }
    openMenu();
}

void DesktopOptionSelectView::openMenu()
{
    if (!isSelectEnabled()) {
        return;
    }
    // With no labels, the empty action runs instead of opening a menu that would hold just the
    // empty row.
    if (m_labels.isEmpty() && m_onEmpty) {
        m_onEmpty();
        return;
    }
    openList();
}

void DesktopOptionSelectView::setLabels(const QStringList &labels)
{
    m_labels = labels;
    refreshRows();
}

void DesktopOptionSelectView::setValueLabel(const std::optional<QString> &label, int selectedIndex)
{
    input()->setValue(label.value_or(QString()));
    // Label and index are separate, so a value outside the options can be shown; an index such as
    // -1 marks no row.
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
            // The action is looked up at the time of the click, so it is tested again here.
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
    // Closed first, so the callback already runs with the menu shut.
    menu()->close();
    if (m_onPicked) {
        m_onPicked(index);
    }
}

void DesktopOptionSelectView::rebuildMenu()
{
    QList<QWidget *> items;
    // Reset first, because eventFilter and filterInput must not go on using a box that is no
    // longer in the menu.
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
        m_filter->lineEdit()->installEventFilter(this);
        items.append(m_filter);
    }
    items.append(createList());
    listView()->setLeastWidth(m_entryMinimumWidth);
    menu()->setItems(items);
    refreshRows();
}

bool DesktopOptionSelectView::eventFilter(QObject *watched, QEvent *event)
{
    if (m_filter && watched == m_filter->lineEdit() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down) {
        DesktopOptionListView *list = listView();
        // The base sets NoFocus when only the empty row is shown, so the focus then stays in the
        // filter box.
        if (list && list->focusPolicy() != Qt::NoFocus && list->model()->rowCount() > 0) {
            list->setFocus(Qt::TabFocusReason);
            list->setCurrentIndex(list->model()->index(0, 0));
        }
        // Down is consumed even when the list cannot take the focus, so the line edit never sees
        // it.
        return true;
    }
    return DesktopOptionMenuView::eventFilter(watched, event);
}
