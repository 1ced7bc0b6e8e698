/*
 * Builds a menu of tickable columns behind a tool button, without ever changing the choice itself.
 * setColumns makes one entry per column and connects its click to toggle, which works out a new
 * key list from m_visible and hands it to the callback. The ticks follow only when the owner
 * passes that list back through setVisibleColumns, which runs refreshTicks over the entries. An
 * owner that ignores the callback therefore leaves the menu looking as it did before the click.
 */
#include "kit/table/desktop_column_settings.h"

#include "kit/forms/desktop_select_menu.h"
#include "kit/list/desktop_list_tool_button.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_plain_tool_tip.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/table/desktop_table_check_box.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

DesktopColumnSettingsEntry::DesktopColumnSettingsEntry(const QString &key, const QString &label,
                                                       QWidget *parent)
    : QAbstractButton(parent)
    , m_key(key)
{
    setObjectName(QStringLiteral("desktop-column-settings-") + key);
    setText(label);
    setAccessibleName(label);
    setFont(DesktopThemeFonts::font(14));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DesktopColumnSettingsEntry::setTicked(bool ticked)
{
    if (m_ticked == ticked) {
        return;
    }
    m_ticked = ticked;
    setAccessibleDescription(ticked ? QStringLiteral("checked") : QString());
    update();
}

QSize DesktopColumnSettingsEntry::sizeHint() const
{
    // labelRect takes 16 + box + 8 on the left and 16 on the right, so this hint leaves 8 pixels
    // to spare: a label 60 wide gets 68 and is not cut. Change the two together, or labels elide
    // at their own preferred width.
    return QSize(QFontMetrics(font()).horizontalAdvance(text()) + 16 + DesktopTableCheckBox::boxSize + 8 + 24,
                 34);
}

QRect DesktopColumnSettingsEntry::labelRect() const
{
    return rect().adjusted(16 + DesktopTableCheckBox::boxSize + 8, 0, -16, 0);
}

bool DesktopColumnSettingsEntry::isLabelElided() const
{
    return QFontMetrics(font()).horizontalAdvance(text()) > labelRect().width();
}

void DesktopColumnSettingsEntry::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // An empty text takes the tooltip away again once the label fits. Font and label are set in
    // the constructor, so a change of width is what this has to follow.
    setDesktopPlainToolTip(this, isLabelElided() ? text() : QString());
}

void DesktopColumnSettingsEntry::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool active = isEnabled() && (underMouse() || hasFocus());
    if (active) {
        painter.fillRect(rect(), DesktopPalette::disabledFill);
    }
    const QRect box(16, 0, DesktopTableCheckBox::boxSize, height());
    DesktopTableCheckBox::paintBox(painter, box, m_ticked ? Qt::Checked : Qt::Unchecked, isEnabled(), active);
    painter.setFont(font());
    painter.setPen(isEnabled() ? DesktopPalette::regularText : DesktopPalette::disabledText);
    const QRect label = labelRect();
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font()).elidedText(text(), Qt::ElideRight, label.width()));
}

void DesktopColumnSettingsEntry::keyPressEvent(QKeyEvent *event)
{
    // QAbstractButton clicks on Space by itself but not on Return or Enter. The event is accepted
    // so that it does not travel on to the parent widget.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

DesktopColumnSettings::DesktopColumnSettings(QWidget *parent)
    : QWidget(parent)
    , m_menu(new DesktopSelectMenu(this))
    , m_button(new DesktopListToolButton(QStringLiteral("列设置"), QStringLiteral("view_column")))
{
    setObjectName(QStringLiteral("desktop-column-settings"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_menu);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_menu->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_button->setObjectName(QStringLiteral("desktop-column-settings-button"));
    m_menu->setTrigger(m_button);
    m_menu->setFocusFirstItemOnOpen(true);
    m_menu->setMenuEnabled(true);
    m_button->setOnPressed([this] { m_menu->toggle(); });
}

void DesktopColumnSettings::setColumns(const QList<Column> &columns)
{
    // An equal list keeps the present entries, and with them the keyboard focus and the
    // connections.
    if (columns == m_columns) {
        return;
    }
    m_columns = columns;
    QList<QWidget *> items;
    for (const Column &column : columns) {
        auto *entry = new DesktopColumnSettingsEntry(column.first, column.second);
        const QString key = column.first;
        connect(entry, &QAbstractButton::clicked, this, [this, key] { toggle(key); });
        items.append(entry);
    }
    m_menu->setItems(items);
    // Fresh entries start unticked, so the known visible keys are applied to them here; setColumns
    // and setVisibleColumns may thus come in either order.
    refreshTicks();
}

void DesktopColumnSettings::setVisibleColumns(const QStringList &keys)
{
    m_visible = keys;
    refreshTicks();
}

void DesktopColumnSettings::setOnChanged(ChangeCallback onChanged)
{
    m_onChanged = std::move(onChanged);
}

QList<DesktopColumnSettingsEntry *> DesktopColumnSettings::entries() const
{
    QList<DesktopColumnSettingsEntry *> result;
    for (QWidget *item : m_menu->items()) {
        if (auto *entry = qobject_cast<DesktopColumnSettingsEntry *>(item)) {
            result.append(entry);
        }
    }
    return result;
}

void DesktopColumnSettings::refreshTicks()
{
    for (DesktopColumnSettingsEntry *entry : entries()) {
        entry->setTicked(m_visible.contains(entry->columnKey()));
    }
}

void DesktopColumnSettings::toggle(const QString &key)
{
    QStringList next = m_visible;
    if (next.contains(key)) {
        next.removeAll(key);
    } else {
        next.append(key);
    }
    if (m_onChanged) {
        // The copy keeps the function alive while it runs, even if the owner calls setOnChanged
        // from inside it.
        const ChangeCallback onChanged = m_onChanged;
        onChanged(next);
    }
}
