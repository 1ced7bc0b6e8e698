/*
 * Turns drags on a column's edge and accessibility actions into requests for a new width. The
 * handle doesn't change its own width: it passes the wanted one to the callback, and the new value
 * comes back through setColumn(). Until then the steps and the spoken values still start from the
 * old width. A drag keeps its own start position, start width and callback, so setColumn() calls
 * in the middle of it don't disturb it.
 */
#include "kit/table/table_column_resize_handle.h"

#include "kit/table/desktop_table_column.h"
#include "kit/table/desktop_table_palette.h"

#include <QtGui/QAccessible>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAccessibleWidget>

#include <algorithm>
#include <cmath>

namespace {

// Presents the handle to assistive tools as a slider whose value is the column width, forwarding
// each request to the handle's own methods.
class ResizeHandleAccessible final : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit ResizeHandleAccessible(TableColumnResizeHandle *handle)
        : QAccessibleWidget(handle, QAccessible::Slider)
    {}

    TableColumnResizeHandle *handle() const { return static_cast<TableColumnResizeHandle *>(widget()); }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name:
            return QStringLiteral("调整") + handle()->title() + QStringLiteral("列宽");
        case QAccessible::Value:
            return handle()->valueText();
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The value interface is a second base class, so the cast must adjust the pointer before
        // it becomes a void pointer.
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface *>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QStringList actionNames() const override { return {increaseAction(), decreaseAction()}; }

    void doAction(const QString &name) override
    {
        if (name == increaseAction()) {
            handle()->increase();
        } else if (name == decreaseAction()) {
            handle()->decrease();
        }
    }

    QVariant currentValue() const override { return handle()->currentWidth(); }
    void setCurrentValue(const QVariant &value) override
    {
        bool ok = false;
        const double wanted = value.toDouble(&ok);
        if (ok && std::isfinite(wanted)) {
            // The value only picks a direction: from a width of 100, asking for 300 makes one step
            // up and not a jump.
            wanted >= handle()->currentWidth() ? handle()->increase() : handle()->decrease();
        }
    }
    // An invalid QVariant, as increase() has no upper bound.
    QVariant maximumValue() const override { return {}; }
    QVariant minimumValue() const override { return handle()->floor(); }
    QVariant minimumStepSize() const override { return TableColumnResizeHandle::step; }
};

QAccessibleInterface *resizeHandleFactory(const QString &className, QObject *object)
{
    // The class name is checked before the downcast; returning null for other objects lets Qt try
    // its remaining factories.
    if (className == QLatin1String("TableColumnResizeHandle") && object && object->isWidgetType()) {
        return new ResizeHandleAccessible(static_cast<TableColumnResizeHandle *>(object));
    }
    return nullptr;
}

QString roundedText(qreal width)
{
    return QString::number(std::lround(width));
}

} // namespace

TableColumnResizeHandle::TableColumnResizeHandle(const QString &columnKey, QWidget *parent)
    : QWidget(parent)
    , m_key(columnKey)
{
    // A static local is initialised once, so the factory is installed with the first handle and
    // not again for later ones.
    static const bool installed = [] {
        QAccessible::installFactory(resizeHandleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("desktop-column-resize-") + columnKey);
    setCursor(Qt::SplitHCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
}

void TableColumnResizeHandle::setColumn(const QString &title, qreal width, qreal floor, Callback onChanged)
{
    // The tooltip and accessible name depend on the title alone and are rebuilt only when it
    // changes, while width, floor and callback are replaced on each call.
    if (m_title != title) {
        m_title = title;
        setToolTip(desktopPlainToolTip(QStringLiteral("拖动调整") + title + QStringLiteral("列宽")));
        setAccessibleName(QStringLiteral("调整") + title + QStringLiteral("列宽"));
    }
    m_width = width;
    m_floor = floor;
    m_onChanged = std::move(onChanged);
}

void TableColumnResizeHandle::report(qreal width)
{
    if (m_onChanged) {
        m_onChanged(width);
    }
}

void TableColumnResizeHandle::increase()
{
    report(m_width + step);
}

void TableColumnResizeHandle::decrease()
{
    // A step that would pass the floor stops on it.
    report(std::max(m_floor, m_width - step));
}

QString TableColumnResizeHandle::valueText() const
{
    return roundedText(m_width);
}

QString TableColumnResizeHandle::increasedValueText() const
{
    return roundedText(m_width + step);
}

// Must use the same arithmetic as decrease(), so that the text foretells the width that call asks
// for.
QString TableColumnResizeHandle::decreasedValueText() const
{
    return roundedText(std::max(m_floor, m_width - step));
}

void TableColumnResizeHandle::paintEvent(QPaintEvent *)
{
    if (!isHighlighted()) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(QRect(width() - 2, 0, 2, height()), DesktopTablePalette::accent);
}

void TableColumnResizeHandle::mousePressEvent(QMouseEvent *event)
{
    // Accepted for each button, so a press on the handle doesn't travel on to the parent widget.
    event->accept();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_dragging = true;
    // Global coordinates, because the handle can move with the column edge during the drag, which
    // would shift local positions under a still pointer.
    m_startX = event->globalPosition().x();
    m_startWidth = m_width;
    // The callback of the drag's start serves the whole drag, whatever rebuilds happen meanwhile.
    m_captured = m_onChanged;
    update();
}

void TableColumnResizeHandle::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_dragging) {
        return;
    }
    // Measured from the start of the drag, so clamping doesn't build up an error. Pressed at 500
    // with width 120 and floor 80, a pointer at 530 asks for 150 and one at 440 for 80, not 60.
    const qreal next = std::max(m_floor, m_startWidth + (event->globalPosition().x() - m_startX));
    if (m_captured) {
        // The call may rebuild the table; a copy keeps the callback alive through it.
        const Callback callback = m_captured;
        callback(next);
    }
}

void TableColumnResizeHandle::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    m_dragging = false;
    update();
}

void TableColumnResizeHandle::mouseDoubleClickEvent(QMouseEvent *event)
{
    // QWidget's default would call mousePressEvent() and start a drag on the second click.
    event->accept();
}

void TableColumnResizeHandle::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
}

void TableColumnResizeHandle::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
}
