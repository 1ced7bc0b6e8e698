/*
 * Ties an input, its drop-down menu and a list of options together, while subclasses supply the
 * options and act on picks. Typed text is stored as the filter and the rows are rebuilt from the
 * matching options. The list knows only row numbers, so a pick is mapped back to an option index
 * through the same filter. A subclass has to create the list before rows can appear; until then
 * refreshRows does nothing.
 */
#include "kit/select/desktop_option_menu_view.h"

#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/select/desktop_option_list.h"

#include <QtWidgets/QVBoxLayout>

DesktopOptionMenuView::DesktopOptionMenuView(const QString &objectName, QWidget *parent)
    : QWidget(parent)
    , m_input(new DesktopSelectInput(QStringLiteral("请选择")))
    , m_menu(new DesktopSelectMenu(this))
{
    setObjectName(objectName);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_menu);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_menu->setTrigger(m_input);
    m_menu->setFocusFirstItemOnOpen(true);
    m_input->setOnTap([this] { activate(); });
}

void DesktopOptionMenuView::setHint(const QString &hint)
{
    m_input->setPlaceholder(hint);
}

void DesktopOptionMenuView::setSelectEnabled(bool enabled)
{
    // Set before the rows are rebuilt, because a subclass may read isSelectEnabled while making
    // them.
    m_enabled = enabled;
    m_input->setChoiceEnabled(enabled);
    m_menu->setMenuEnabled(enabled);
    refreshRows();
    enabledChanged();
}

QList<int> DesktopOptionMenuView::shownIndexes() const
{
    const QString needle = m_filterText.trimmed().toLower();
    const bool local = filtersLocally();
    QList<int> shown;
    for (int index = 0; index < optionCount(); ++index) {
        // Ignores case and outer spaces: " AB " finds "Cab" but not "acb".
        if (!local || needle.isEmpty() || optionLabel(index).toLower().contains(needle)) {
            shown.append(index);
        }
    }
    return shown;
}

DesktopOptionListView *DesktopOptionMenuView::createList()
{
    m_list = new DesktopOptionListView;
    connect(m_list, &DesktopOptionListView::picked, this, [this](int row) {
        // If options 0 and 3 are shown, row 1 means option 3. On the empty row the list of indexes
        // is empty, so nothing is picked.
        const QList<int> shown = shownIndexes();
        if (m_enabled && row >= 0 && row < int(shown.size())) {
            optionPicked(shown.at(row));
        }
    });
    return m_list;
}

void DesktopOptionMenuView::followFilter(DesktopTextInput *box)
{
    // A rebuilt menu gets a new box, which takes over the filter still in force.
    if (!m_filterText.isEmpty()) {
        box->setText(m_filterText);
    }
    connect(box, &DesktopTextInput::textEdited, this, [this](const QString &text) {
        m_filterText = text;
        refreshRows();
    });
}

void DesktopOptionMenuView::refreshRows()
{
    if (!m_list) {
        return;
    }
    QList<DesktopOptionRow> rows;
    for (int index : shownIndexes()) {
        rows.append(optionRow(index));
    }
    const bool empty = rows.isEmpty();
    if (empty) {
        rows.append(desktopEmptyOptionRow());
    }
    m_list->setRows(std::move(rows));
    // The empty row must not take the focus; subclasses can read this policy to tell whether the
    // list is worth entering.
    m_list->setFocusPolicy(empty ? Qt::NoFocus : Qt::StrongFocus);
}

void DesktopOptionMenuView::activate()
{
    if (m_menu->isOpen()) {
        m_menu->close();
        return;
    }
    openList();
}

void DesktopOptionMenuView::openList()
{
    if (filtersLocally()) {
        m_filterText.clear();
        if (DesktopTextInput *box = filterInput()) {
            box->setText(QString());
        }
        refreshRows();
    }
    m_menu->open();
}
