#include "kit/select/desktop_option_select.h"

#include "kit/desktop_select_filter.h"
#include "kit/desktop_select_menu.h"
#include "kit/desktop_text_input.h"
#include "kit/select/desktop_option_list.h"

#include <QtWidgets/QVBoxLayout>

DesktopOptionSelectView::DesktopOptionSelectView(QWidget *parent)
    : QWidget(parent)
    , m_input(new DesktopSelectInput(QStringLiteral("请选择")))
    , m_menu(new DesktopSelectMenu(this))
{
    setObjectName(QStringLiteral("desktop-option-select"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_menu);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_menu->setTrigger(m_input);
    m_menu->setFocusFirstItemOnOpen(true);
    m_input->setOnTap([this] { activate(); });
    rebuildMenu();
}

void DesktopOptionSelectView::setLabels(const QStringList &labels)
{
    m_labels = labels;
    refreshRows();
}

void DesktopOptionSelectView::setValueLabel(const std::optional<QString> &label, int selectedIndex)
{
    m_input->setValue(label.value_or(QString()));
    m_selectedIndex = selectedIndex;
    refreshRows();
}

void DesktopOptionSelectView::setHint(const QString &hint)
{
    m_input->setPlaceholder(hint);
}

void DesktopOptionSelectView::setSelectEnabled(bool enabled)
{
    m_enabled = enabled;
    m_input->setChoiceEnabled(enabled);
    m_menu->setMenuEnabled(enabled);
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
        m_input->setOnClear([this] {
            m_menu->close();
            if (m_onClear) {
                m_onClear();
            }
        });
    } else {
        m_input->setOnClear(nullptr);
    }
}

QList<int> DesktopOptionSelectView::shownIndexes() const
{
    const QString needle = m_filterText.trimmed().toLower();
    QList<int> shown;
    for (int index = 0; index < m_labels.size(); ++index) {
        if (needle.isEmpty() || m_labels.at(index).toLower().contains(needle)) {
            shown.append(index);
        }
    }
    return shown;
}

void DesktopOptionSelectView::activate()
{
    if (m_menu->isOpen()) {
        m_menu->close();
        return;
    }
    m_filterText.clear();
    if (m_filter) {
        m_filter->setText(QString());
    }
    refreshRows();
    m_menu->open();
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
        connect(m_filter, &DesktopTextInput::textEdited, this, [this](const QString &text) {
            m_filterText = text;
            refreshRows();
        });
        items.append(m_filter);
    }
    m_list = new DesktopOptionListView;
    connect(m_list, &DesktopOptionListView::picked, this, [this](int row) {
        const QList<int> shown = shownIndexes();
        if (!m_enabled || row < 0 || row >= int(shown.size())) {
            return;
        }
        const int index = shown.at(row);
        m_menu->close();
        if (m_onPicked) {
            m_onPicked(index);
        }
    });
    items.append(m_list);
    m_menu->setItems(items);
    refreshRows();
}

void DesktopOptionSelectView::refreshRows()
{
    if (!m_list) {
        return;
    }
    QList<DesktopOptionRow> rows;
    for (int index : shownIndexes()) {
        rows.append(DesktopOptionRow{m_labels.at(index), index == m_selectedIndex, m_enabled, std::nullopt});
    }
    const bool empty = rows.isEmpty();
    if (empty) {
        rows.append(desktopEmptyOptionRow());
    }
    m_list->setRows(std::move(rows));
    m_list->setFocusPolicy(empty ? Qt::NoFocus : Qt::StrongFocus);
}
