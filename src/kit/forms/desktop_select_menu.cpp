/*
 * Shows a scrolling list of entries over the window, anchored to a trigger widget. An overlay
 * covering the window holds the panel and catches presses beside it, while the panel paints the
 * frame and handles the keyboard. Activating a menu button runs its action and then closes the
 * menu through a signal connected in setItems(). Opening puts the panel into the overlay before
 * place() computes its rectangle, and place() runs again when the window, the entries or their
 * sizes change while the menu is open.
 */
#include "kit/forms/desktop_select_menu.h"

#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/layout/desktop_scroll_content.h"
#include "kit/style/desktop_menu_border.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_shadow.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {
constexpr int maxMenuHeight = 320;
constexpr int verticalPadding = 4;
constexpr int triggerGap = 4;
// The menu keeps this far from the window's edges, so that its border and shadow stay in sight.
constexpr int windowMargin = 8;
} // namespace

DesktopMenuItemButton::DesktopMenuItemButton(const QString &label, bool selected, QWidget *parent)
    : QAbstractButton(parent)
    , m_selected(selected)
{
    setObjectName(QStringLiteral("desktop-menu-item"));
    setText(label);
    setAccessibleName(label);
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    setFont(DesktopThemeFonts::font(14, selected ? QFont::Bold : QFont::Normal));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &DesktopMenuItemButton::activate);
}

void DesktopMenuItemButton::setOnPressed(std::function<void()> action)
{
    m_action = std::move(action);
    update();
}

// Clicks and the Enter keys both end here. The action runs before the signal that closes the menu,
// so it starts while the menu is still open.
void DesktopMenuItemButton::activate()
{
    if (!isEnabled()) {
        return;
    }
    if (m_action) {
        m_action();
    }
    emit activated();
}

QSize DesktopMenuItemButton::sizeHint() const
{
    // One row per line of the label (a name and its short name), each line its own.
    const QFontMetrics metrics(font());
    const QStringList lines = text().split(QLatin1Char('\n'));
    int width = 0;
    for (const QString &line : lines) {
        width = qMax(width, metrics.horizontalAdvance(line));
    }
    // The 20 and 32 are the side insets paintEvent() uses. With a line spacing of 18, two lines
    // need 36 + 16 = 52 pixels, and one line needs 34, which is also the minimum.
    return QSize(width + 20 + 32, qMax(34, int(lines.size()) * metrics.lineSpacing() + 16));
}

void DesktopMenuItemButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (isEnabled() && (underMouse() || hasFocus())) {
        painter.fillRect(rect(), DesktopPalette::disabledFill);
    }
    QColor color = m_selected ? DesktopPalette::accent : DesktopPalette::regularText;
    if (!isEnabled()) {
        color = DesktopPalette::disabledText;
    }
    const QFontMetrics metrics(font());
    const QStringList lines = this->text().split(QLatin1Char('\n'));
    const QRect text = rect().adjusted(20, 0, -32, 0);
    const int lineHeight = metrics.lineSpacing();
    // Centres the lines as a block: two 18-pixel lines in a 52-pixel row start 8 pixels down.
    int top = text.top() + (text.height() - int(lines.size()) * lineHeight) / 2;
    for (int index = 0; index < lines.size(); ++index) {
        // The lines after the first (a short name) are secondary.
        painter.setPen(index == 0 || !isEnabled() ? color : DesktopPalette::secondaryText);
        const QRect line(text.left(), top, text.width(), lineHeight);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(lines.at(index), Qt::ElideRight, text.width()));
        top += lineHeight;
    }
}

void DesktopMenuItemButton::keyPressEvent(QKeyEvent *event)
{
    // These keys activate on the press itself; other keys go to the base class, whose clicked()
    // signal leads to activate() as well.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        activate();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// Covers the window while the menu is open: a click beside the panel closes the menu.
class DesktopSelectMenu::Overlay final : public QWidget
{
public:
    Overlay(QWidget *window, DesktopSelectMenu *menu)
        : QWidget(window)
        , m_menu(menu)
    {
        setObjectName(QStringLiteral("desktop-select-menu-overlay"));
        setAttribute(Qt::WA_NoSystemBackground);
        // The overlay is in no layout, so it watches its window's resize events to keep covering
        // it.
        window->installEventFilter(this);
        setGeometry(window->rect());
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // The press is consumed, so it closes the menu without also reaching the widget
        // underneath.
        event->accept();
        if (m_menu) {
            m_menu->close();
        }
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize) {
            // The overlay takes the new size first, because place() bounds the menu by the
            // overlay's rectangle.
            setGeometry(parentWidget()->rect());
            if (m_menu && m_menu->isOpen()) {
                m_menu->place();
            }
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    // The overlay is a child of the window and not of the menu, so the menu is held by a pointer
    // that turns null when it is destroyed.
    QPointer<DesktopSelectMenu> m_menu;
};

// The flat white panel with the menu border and its shadow painted in its margins.
class DesktopSelectMenu::Panel final : public QWidget
{
public:
    explicit Panel(DesktopSelectMenu *menu)
        : m_menu(menu)
        , m_scroll(new QScrollArea(this))
        , m_column(new QWidget)
        , m_columnLayout(new QVBoxLayout(m_column))
    {
        setObjectName(QStringLiteral("desktop-select-menu-panel"));
        setAttribute(Qt::WA_NoSystemBackground);
        const QMargins extent = desktopShadowExtent(desktopPanelShadow());
        auto *layout = new QVBoxLayout(this);
        // The margins reserve the shadow, one pixel of border and the vertical padding, so the
        // entries scroll inside the painted frame. place() must count the same padding and border
        // in its height.
        layout->setContentsMargins(extent.left() + 1, extent.top() + verticalPadding + 1, extent.right() + 1,
                                   extent.bottom() + verticalPadding + 1);
        layout->addWidget(m_scroll);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_columnLayout->setContentsMargins(0, 0, 0, 0);
        m_columnLayout->setSpacing(0);
        setDesktopScrollContent(m_scroll, m_column);
    }

    QWidget *column() const { return m_column; }
    QVBoxLayout *columnLayout() const { return m_columnLayout; }
    QScrollArea *scroll() const { return m_scroll; }
    // The widget is larger than the visible menu by the shadow's extent; this undoes the margins
    // place() adds to the geometry.
    QRect menuRect() const { return rect().marginsRemoved(desktopShadowExtent(desktopPanelShadow())); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF menu = menuRect();
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesktopPalette::white);
        painter.drawRoundedRect(menu, 10, 10);
        DesktopMenuBorder().paint(painter, menu);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        switch (event->key()) {
        case Qt::Key_Escape:
            event->accept();
            if (m_menu) {
                m_menu->close();
            }
            return;
        case Qt::Key_Down:
        case Qt::Key_Up:
            moveFocus(event->key() == Qt::Key_Down);
            event->accept();
            return;
        default:
            // Keys without a meaning here are swallowed too, so they do not travel on to the
            // window behind the menu.
            event->accept();
        }
    }

    bool event(QEvent *event) override
    {
        // A shortcut bound to Escape elsewhere would otherwise take the key first. Accepting the
        // override makes Qt deliver it as an ordinary key press, which closes the menu.
        if (event->type() == QEvent::ShortcutOverride &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
        // A press on the frame, padding or shadow must not bubble up to the overlay, which would
        // close the menu.
        if (event->type() == QEvent::MouseButtonPress) {
            event->accept();
            return true;
        }
        return QWidget::event(event);
    }

    bool focusNextPrevChild(bool next) override
    {
        // Tab and Shift+Tab move among the entries like the arrow keys, and returning true keeps
        // Qt from carrying the focus out of the menu.
        moveFocus(next);
        return true;
    }

private:
    void moveFocus(bool next)
    {
        QList<QWidget *> focusable;
        for (int i = 0; i < m_columnLayout->count(); ++i) {
            QWidget *item = m_columnLayout->itemAt(i)->widget();
            if (item && item->isEnabled() && item->focusPolicy() != Qt::NoFocus && item->isVisible()) {
                focusable.append(item);
            }
        }
        if (focusable.isEmpty()) {
            return;
        }
        // The focus may sit inside an entry (a filter box's editor): that entry is the current one.
        QWidget *focused = QApplication::focusWidget();
        qsizetype index = -1;
        for (qsizetype at = 0; at < focusable.size() && index < 0; ++at) {
            if (focusable.at(at) == focused || focusable.at(at)->isAncestorOf(focused)) {
                index = at;
            }
        }
        // The focus wraps at both ends: with three entries, forward from 2 gives (2 + 1 + 3) % 3 =
        // 0, and back from 0 gives (0 - 1 + 3) % 3 = 2. With no current entry, forward starts at
        // the first and backward at the last.
        index = index < 0 ? (next ? 0 : focusable.size() - 1)
                          : (index + (next ? 1 : -1) + focusable.size()) % focusable.size();
        focusable.at(index)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        m_scroll->ensureWidgetVisible(focusable.at(index), 0, 0);
    }

    QPointer<DesktopSelectMenu> m_menu;
    QScrollArea *m_scroll;
    QWidget *m_column;
    QVBoxLayout *m_columnLayout;
};

DesktopSelectMenu::DesktopSelectMenu(QWidget *parent)
    : QWidget(parent)
    , m_panel(makePanel())
{
    setObjectName(QStringLiteral("desktop-select-menu"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

DesktopSelectMenu::~DesktopSelectMenu()
{
    // The panel is the overlay's child once the menu has been opened. Deleting it first detaches
    // it, so the overlay does not delete it as well.
    delete m_panel;
    delete m_overlay;
}

DesktopSelectMenu::Panel *DesktopSelectMenu::makePanel()
{
    auto *panel = new Panel(this);
    // An entry that grows or shrinks while the menu is open (options that arrive after it opened,
    // a search's results) sizes the open menu again.
    panel->column()->installEventFilter(this);
    return panel;
}

bool DesktopSelectMenu::eventFilter(QObject *watched, QEvent *event)
{
    // A closed menu ignores the request, since open() measures the entries itself.
    if (event->type() == QEvent::LayoutRequest && m_open && m_panel && watched == m_panel->column()) {
        place();
    }
    return QWidget::eventFilter(watched, event);
}

// The layout makes the trigger a child of this widget, and replacing it deletes the previous one
// at once. With a null trigger, place() anchors the menu to this widget instead.
void DesktopSelectMenu::setTrigger(QWidget *trigger)
{
    delete m_trigger;
    m_trigger = trigger;
    if (trigger) {
        layout()->addWidget(trigger);
    }
}

void DesktopSelectMenu::setItems(const QList<QWidget *> &items)
{
    // After an open() the panel belongs to the overlay and through it to the window, so it can go
    // with that window; a missing panel is made again before its column is needed.
    if (!m_panel) {
        m_panel = makePanel();
    }
    QVBoxLayout *column = m_panel->columnLayout();
    // An entry may be replaced from inside its own action, so old entries go after the turn.
    for (QWidget *item : std::as_const(m_items)) {
        column->removeWidget(item);
        item->hide();
        item->deleteLater();
    }
    m_items = items;
    for (QWidget *item : items) {
        column->addWidget(item);
        // Entries of other kinds, such as a filter box, join the column without closing the menu
        // when used.
        if (auto *button = qobject_cast<DesktopMenuItemButton *>(item)) {
            connect(button, &DesktopMenuItemButton::activated, this, &DesktopSelectMenu::close);
        }
    }
    refreshItems();
    if (m_open) {
        place();
    }
}

QList<QWidget *> DesktopSelectMenu::items() const
{
    return m_items;
}

void DesktopSelectMenu::setMenuEnabled(bool enabled)
{
    m_enabled = enabled;
    refreshItems();
    if (!enabled) {
        QPointer<DesktopSelectMenu> guard(this);
        // Closing waits for the event loop and checks both flags again, so a menu disabled and
        // enabled within the same turn stays open.
        QTimer::singleShot(0, this, [guard] {
            if (guard && !guard->m_enabled && guard->m_open) {
                guard->close();
            }
        });
    }
}

// Overwrites each entry's own state: an entry its creator disabled becomes enabled when the menu
// is.
void DesktopSelectMenu::refreshItems()
{
    for (QWidget *item : std::as_const(m_items)) {
        item->setEnabled(m_enabled);
    }
}

void DesktopSelectMenu::setFocusFirstItemOnOpen(bool focus)
{
    m_focusFirst = focus;
}

void DesktopSelectMenu::setOnOpen(std::function<void()> action)
{
    m_onOpen = std::move(action);
}

void DesktopSelectMenu::setOnClose(std::function<void()> action)
{
    m_onClose = std::move(action);
}

QWidget *DesktopSelectMenu::panel() const
{
    return m_panel;
}

void DesktopSelectMenu::open()
{
    if (m_open || !m_panel) {
        return;
    }
    QWidget *window = this->window();
    if (!m_overlay || m_overlay->parentWidget() != window) {
        delete m_overlay;
        m_overlay = new Overlay(window, this);
    }
    // Changing the parent hides a widget, so the panel needs its own show() below. It must be in
    // the overlay before place(), which works in the overlay's coordinates.
    m_panel->setParent(m_overlay);
    m_open = true;
    place();
    m_overlay->show();
    m_overlay->raise();
    m_panel->show();
    raiseDesktopAboveDialogs(window);
    // The menu is already shown and marked open here, so entries the callback passes to setItems()
    // are placed at once.
    if (m_onOpen) {
        m_onOpen();
    }
    if (m_focusFirst) {
        // After the turn: a menu closed meanwhile keeps the focus where it is.
        QPointer<DesktopSelectMenu> guard(this);
        QTimer::singleShot(0, this, [guard] {
            if (!guard || !guard->m_open) {
                return;
            }
            // A disabled menu has only disabled entries, none of which could take the focus, so it
            // closes instead.
            if (!guard->m_enabled) {
                guard->close();
                return;
            }
            for (QWidget *item : std::as_const(guard->m_items)) {
                if (item->isEnabled() && item->focusPolicy() != Qt::NoFocus) {
                    item->setFocus(Qt::PopupFocusReason);
                    break;
                }
            }
        });
    } else {
        // With the focus on the panel itself, Escape and the arrow keys work at once, and the
        // first Down goes to the first entry.
        m_panel->setFocus(Qt::PopupFocusReason);
    }
}

void DesktopSelectMenu::close()
{
    if (!m_open) {
        return;
    }
    // Cleared before the callback, so a close() made from inside it returns at once.
    m_open = false;
    if (m_overlay) {
        // Only hidden, since close() may be running from the overlay's own press handler; the next
        // open() in the same window shows it again.
        m_overlay->hide();
    }
    if (m_onClose) {
        m_onClose();
    }
    // Checked after the callback, which may have hidden the trigger or disabled the menu.
    if (m_enabled && m_trigger && m_trigger->isVisible() && m_trigger->focusPolicy() != Qt::NoFocus) {
        m_trigger->setFocus(Qt::PopupFocusReason);
    }
}

void DesktopSelectMenu::toggle()
{
    m_open ? close() : open();
}

void DesktopSelectMenu::place()
{
    if (!m_overlay || !m_panel) {
        return;
    }
    const QMargins extent = desktopShadowExtent(desktopPanelShadow());
    QWidget *anchor = m_trigger ? m_trigger : this;
    // Window coordinates serve for the panel too, because the overlay starts at the window's
    // origin.
    const QRect anchorRect(anchor->mapTo(m_overlay->parentWidget(), QPoint(0, 0)), anchor->size());
    const QRect window = m_overlay->rect().adjusted(windowMargin, windowMargin, -windowMargin, -windowMargin);
    // Padding and border take 4 * 2 + 2 = 10 pixels. Five rows of 34 then give 180, while ten give
    // 350, which is cut to 320 and scrolls.
    int contentHeight = verticalPadding * 2 + 2;
    int contentWidth = anchorRect.width();
    for (QWidget *item : std::as_const(m_items)) {
        contentHeight += item->sizeHint().height();
        // The border takes a pixel on each side, inside the menu's width.
        const int itemWidth = qBound(item->minimumWidth(), item->sizeHint().width(),
                                     qMax(item->minimumWidth(), item->maximumWidth()));
        contentWidth = qMax(contentWidth, itemWidth + 2);
    }
    // The floor of zero covers a window smaller than its two margins, where the available size is
    // negative.
    const int menuHeight = std::max(0, std::min({contentHeight, maxMenuHeight, window.height()}));
    const int menuWidth = std::max(0, qMin(contentWidth, window.width()));
    // In a window 800 pixels wide, a 200-pixel menu for a trigger at 700 moves left to 792 - 200 =
    // 592. The inner qMax keeps the upper bound from falling below the lower one when the menu
    // fills the window.
    const int x =
        qBound(window.left(), anchorRect.left(), qMax(window.left(), window.right() + 1 - menuWidth));
    // QRect::bottom() is the last row inside the rectangle, so one is added to reach its edge.
    int y = anchorRect.bottom() + 1 + triggerGap;
    // Below the trigger is preferred, then above. In a window 600 high, a 180-pixel menu for a
    // trigger from 500 to 532 would run from 536 to 716, past the limit of 592, so it moves up to
    // 500 - 4 - 180 = 316. If it does not fit above either, it is pushed against the bottom margin
    // and may cover the trigger.
    if (y + menuHeight > window.bottom() + 1) {
        const int above = anchorRect.top() - triggerGap - menuHeight;
        y = above >= window.top() ? above : qMax(window.top(), window.bottom() + 1 - menuHeight);
    }
    m_panel->setGeometry(QRect(x, y, menuWidth, menuHeight).marginsAdded(extent));
}
