#include "shell/main/desktop_workspace_tabs.h"

#include "kit/forms/desktop_button.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtCore/QPropertyAnimation>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace {

constexpr int tabHeight = 26;
constexpr int minimumTabWidth = 49;
constexpr int maximumTabWidth = 200;
constexpr int padding = 10;
constexpr int dotSize = 6;
constexpr int closeSize = 16;

QFont tabFont()
{
    return DesktopThemeFonts::font(13);
}

class DirtyDot final : public QWidget
{
public:
    explicit DirtyDot(const QColor &color, QWidget *parent)
        : QWidget(parent)
        , m_color(color)
    {
        setFixedSize(dotSize, dotSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(rect());
    }

private:
    QColor m_color;
};

} // namespace

DesktopWorkspaceTabItem::DesktopWorkspaceTabItem(const DesktopWorkspaceTab &tab,
                                                 std::function<void()> onSelect,
                                                 std::function<void()> onClose,
                                                 std::function<void(const QPoint &)> onMenu, QWidget *parent)
    : QAbstractButton(parent)
    , m_tab(tab)
    , m_onMenu(std::move(onMenu))
    , m_dirty(new DirtyDot(tab.selected ? DesktopPalette::white : DesktopPalette::warning, this))
{
    setObjectName(QStringLiteral("desktop-workspace-tab-") + tab.id + QStringLiteral("-surface"));
    setCheckable(true);
    setChecked(tab.selected);
    setText(tab.title);
    setAccessibleName(tab.title);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(tabHeight);
    m_dirty->setObjectName(QStringLiteral("desktop-workspace-tab-") + tab.id + QStringLiteral("-dirty"));
    m_dirty->setToolTip(QStringLiteral("有未保存修改"));
    m_dirty->setVisible(tab.dirty);
    if (tab.closable) {
        m_close = new DesktopIconButton(QStringLiteral("close"), QStringLiteral("关闭") + tab.title,
                                        closeSize, 12, this);
        m_close->setObjectName(QStringLiteral("desktop-workspace-tab-") + tab.id + QStringLiteral("-close"));
        m_close->setColor(tab.selected ? DesktopPalette::white : DesktopPalette::secondaryText);
        m_close->setOnPressed(std::move(onClose));
    }
    connect(this, &QAbstractButton::clicked, this, [onSelect = std::move(onSelect)] {
        if (onSelect) {
            onSelect();
        }
    });
    const QSize size = sizeHint();
    setFixedWidth(size.width());
    int x = size.width() - padding;
    if (m_close) {
        x -= closeSize;
        m_close->move(x, (tabHeight - closeSize) / 2);
        x -= 4;
    }
    if (tab.dirty) {
        x -= dotSize;
        m_dirty->move(x, (tabHeight - dotSize) / 2);
    }
}

void DesktopWorkspaceTabItem::nextCheckState()
{
    // The selection follows the workspace, never the click.
}

QSize DesktopWorkspaceTabItem::sizeHint() const
{
    int width = padding * 2 + QFontMetrics(tabFont()).horizontalAdvance(m_tab.title);
    if (m_tab.dirty) {
        width += dotSize + 6;
    }
    if (m_tab.closable) {
        width += closeSize + 4;
    }
    return QSize(qBound(minimumTabWidth, width, maximumTabWidth), tabHeight);
}

void DesktopWorkspaceTabItem::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        if (m_tab.closable && m_onMenu) {
            m_onMenu(event->globalPosition().toPoint());
        }
        event->accept();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void DesktopWorkspaceTabItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(m_tab.selected ? DesktopPalette::accent : DesktopPalette::border);
    painter.setBrush(m_tab.selected ? DesktopPalette::accent : DesktopPalette::white);
    painter.drawRoundedRect(box, 4, 4);
    int right = width() - padding;
    if (m_close) {
        right = m_close->x() - 4;
    }
    if (m_tab.dirty) {
        right = m_dirty->x() - 4;
    }
    painter.setFont(tabFont());
    painter.setPen(m_tab.selected ? DesktopPalette::white : DesktopPalette::regularText);
    const QRect textRect(padding, 0, qMax(0, right - padding), height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(tabFont()).elidedText(m_tab.title, Qt::ElideRight, textRect.width()));
}

DesktopWorkspaceTabs::DesktopWorkspaceTabs(Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_scroll(new QScrollArea)
    , m_row(new QWidget)
    , m_rowLayout(new QHBoxLayout(m_row))
    , m_back(new DesktopIconButton(QStringLiteral("chevron_left"), QStringLiteral("向左滚动标签"), 26, 18))
    , m_forward(
          new DesktopIconButton(QStringLiteral("chevron_right"), QStringLiteral("向右滚动标签"), 26, 18))
{
    setObjectName(QStringLiteral("desktop-workspace-tabs"));
    setFixedHeight(barHeight);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, DesktopPalette::pageBackground);
    setPalette(palette);
    m_scroll->setObjectName(QStringLiteral("desktop-workspace-tabs-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_row->setAutoFillBackground(false);
    m_rowLayout->setContentsMargins(8, 4, 8, 4);
    m_rowLayout->setSpacing(6);
    m_rowLayout->setSizeConstraint(QLayout::SetFixedSize);
    m_scroll->setWidget(m_row);
    // More tabs than fit: arrows at both ends and the wheel move along the strip.
    m_scroll->viewport()->installEventFilter(this);
    m_back->setObjectName(QStringLiteral("desktop-workspace-tabs-back"));
    m_forward->setObjectName(QStringLiteral("desktop-workspace-tabs-forward"));
    m_back->setOnPressed([this] { scrollBy(-m_scroll->viewport()->width() / 2); });
    m_forward->setOnPressed([this] { scrollBy(m_scroll->viewport()->width() / 2); });
    m_back->hide();
    m_forward->hide();
    QScrollBar *bar = m_scroll->horizontalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, &DesktopWorkspaceTabs::refreshArrows);
    connect(bar, &QScrollBar::valueChanged, this, &DesktopWorkspaceTabs::refreshArrows);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_back, 0, Qt::AlignVCenter);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_forward, 0, Qt::AlignVCenter);
}

void DesktopWorkspaceTabs::scrollBy(int delta)
{
    QScrollBar *bar = m_scroll->horizontalScrollBar();
    bar->setValue(qBound(bar->minimum(), bar->value() + delta, bar->maximum()));
}

void DesktopWorkspaceTabs::refreshArrows()
{
    const QScrollBar *bar = m_scroll->horizontalScrollBar();
    const bool overflowing = bar->maximum() > bar->minimum();
    m_back->setVisible(overflowing);
    m_forward->setVisible(overflowing);
    m_back->setActive(bar->value() > bar->minimum());
    m_forward->setActive(bar->value() < bar->maximum());
}

bool DesktopWorkspaceTabs::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        // The arrows coming or going, the window narrowed, a pane opened beside the workspace: the
        // visible part of the strip changed, and the active tab must still stand whole in it. The scroll
        // range follows the viewport's size only after this event, so the strip moves once it has.
        QTimer::singleShot(0, this, [this] { revealSelected(false); });
    }
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        // The strip scrolls only sideways: an ordinary wheel turn moves it too.
        const QPoint angle = wheel->angleDelta();
        const int steps = angle.x() != 0 ? angle.x() : angle.y();
        const QPoint pixels = wheel->pixelDelta();
        const int moved = !pixels.isNull() ? (pixels.x() != 0 ? pixels.x() : pixels.y()) : steps / 2;
        scrollBy(-moved);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DesktopWorkspaceTabs::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refreshArrows();
}

void DesktopWorkspaceTabs::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QTimer::singleShot(0, this, [this] { revealSelected(false); });
}

void DesktopWorkspaceTabs::setTabs(const QList<DesktopWorkspaceTab> &tabs)
{
    QString oldSelected;
    QStringList oldIds;
    for (const DesktopWorkspaceTab &tab : std::as_const(m_tabs)) {
        oldIds.append(tab.id);
        if (tab.selected) {
            oldSelected = tab.id;
        }
    }
    QString newSelected;
    QStringList newIds;
    for (const DesktopWorkspaceTab &tab : tabs) {
        newIds.append(tab.id);
        if (tab.selected) {
            newSelected = tab.id;
        }
    }
    m_tabs = tabs;
    rebuild();
    // A new active tab or tab set glides into sight; the same tabs drawn again (a new title or dirty
    // mark can change their widths) move the strip only if the active tab would stand part hidden.
    const bool glide = !m_built || oldSelected != newSelected || oldIds != newIds;
    m_built = true;
    QTimer::singleShot(0, this, [this, glide] { revealSelected(glide); });
}

DesktopWorkspaceTabItem *DesktopWorkspaceTabs::itemFor(const QString &id) const
{
    return m_items.value(id);
}

void DesktopWorkspaceTabs::rebuild()
{
    // The strip stays where the user left it: the new tabs take the old ones' room before the row is
    // measured, so it never shrinks to nothing meanwhile and the scroll never falls back to the start.
    QScrollBar *bar = m_scroll->horizontalScrollBar();
    const int kept = bar->value();
    while (QLayoutItem *old = m_rowLayout->takeAt(0)) {
        if (QWidget *widget = old->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete old;
    }
    m_items.clear();
    for (const DesktopWorkspaceTab &tab : std::as_const(m_tabs)) {
        const QString id = tab.id;
        auto *item = new DesktopWorkspaceTabItem(
            tab,
            [this, id] {
                if (m_actions.onSelect) {
                    m_actions.onSelect(id);
                }
            },
            [this, id] {
                if (m_actions.onClose) {
                    m_actions.onClose(id);
                }
            },
            [this, id](const QPoint &position) { openMenu(id, position); });
        m_rowLayout->addWidget(item);
        item->show();
        m_items.insert(id, item);
    }
    m_row->adjustSize();
    bar->setValue(qMin(kept, bar->maximum()));
    refreshArrows();
}

QStringList DesktopWorkspaceTabs::closeMenuTitles()
{
    return {QStringLiteral("关闭当前"), QStringLiteral("关闭其他"), QStringLiteral("关闭左侧"),
            QStringLiteral("关闭右侧")};
}

QList<bool> DesktopWorkspaceTabs::closeMenuEnablement(const QList<DesktopWorkspaceTab> &tabs,
                                                      const QString &id)
{
    qsizetype index = -1;
    int closable = 0;
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        if (tabs.at(i).id == id) {
            index = i;
        }
        if (tabs.at(i).closable) {
            ++closable;
        }
    }
    bool left = false;
    bool right = false;
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        if (!tabs.at(i).closable || i == index) {
            continue;
        }
        if (i < index) {
            left = true;
        } else if (index >= 0) {
            right = true;
        }
    }
    return {true, closable >= 2, left, right};
}

QMenu *DesktopWorkspaceTabs::closeMenuFor(const QString &id)
{
    const auto found = std::find_if(m_tabs.cbegin(), m_tabs.cend(),
                                    [&id](const DesktopWorkspaceTab &tab) { return tab.id == id; });
    if (found == m_tabs.cend() || !found->closable) {
        return nullptr;
    }
    if (m_menu) {
        m_menu->deleteLater();
    }
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("desktop-workspace-close-menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QList<bool> enabled = closeMenuEnablement(m_tabs, id);
    const QStringList titles = closeMenuTitles();
    const DesktopWorkspaceCloseCommand commands[] = {
        DesktopWorkspaceCloseCommand::current, DesktopWorkspaceCloseCommand::others,
        DesktopWorkspaceCloseCommand::left, DesktopWorkspaceCloseCommand::right};
    for (int i = 0; i < 4; ++i) {
        QAction *action = menu->addAction(titles.at(i));
        action->setEnabled(enabled.at(i));
        const DesktopWorkspaceCloseCommand command = commands[i];
        connect(action, &QAction::triggered, this, [this, id, command] {
            if (m_actions.onCloseCommand) {
                m_actions.onCloseCommand(id, command);
            }
        });
    }
    m_menu = menu;
    return menu;
}

void DesktopWorkspaceTabs::openMenu(const QString &id, const QPoint &globalPosition)
{
    if (QMenu *menu = closeMenuFor(id)) {
        menu->popup(globalPosition);
    }
}

int DesktopWorkspaceTabs::revealedValue(int from) const
{
    const auto found = std::find_if(m_tabs.cbegin(), m_tabs.cend(),
                                    [](const DesktopWorkspaceTab &tab) { return tab.selected; });
    const DesktopWorkspaceTabItem *item = found == m_tabs.cend() ? nullptr : itemFor(found->id);
    const QScrollBar *bar = m_scroll->horizontalScrollBar();
    if (!item) {
        return from;
    }
    // The viewport lies between the arrows, so its width is what the user sees of the row.
    const int visible = m_scroll->viewport()->width();
    const QMargins margins = m_rowLayout->contentsMargins();
    const int leading = item->geometry().left() - margins.left();
    const int trailing = item->geometry().right() + 1 + margins.right();
    int value = from;
    if (trailing > value + visible) {
        value = trailing - visible;
    }
    if (leading < value) {
        value = leading;
    }
    return qBound(bar->minimum(), value, bar->maximum());
}

void DesktopWorkspaceTabs::revealSelected(bool glide)
{
    QScrollBar *bar = m_scroll->horizontalScrollBar();
    if (!isVisible()) {
        return;
    }
    m_rowLayout->activate();
    const bool gliding = m_glide && m_glide->state() == QAbstractAnimation::Running;
    const int aimed = gliding ? m_glide->endValue().toInt() : bar->value();
    const int target = revealedValue(aimed);
    if (gliding && target == aimed) {
        return;
    }
    if (m_glide) {
        m_glide->stop();
    }
    if (target == bar->value()) {
        return;
    }
    if (!glide) {
        bar->setValue(target);
        return;
    }
    auto *animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(160);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(bar->value());
    animation->setEndValue(target);
    m_glide = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
