#include "kit/list/desktop_halves_layout.h"

#include <QtWidgets/QWidget>

#include <algorithm>

DesktopHalvesLayout::DesktopHalvesLayout(QWidget *parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

DesktopHalvesLayout::~DesktopHalvesLayout()
{
    delete m_leading;
    delete m_trailing;
}

void DesktopHalvesLayout::setLeading(QWidget *widget)
{
    delete m_leading;
    m_leading = nullptr;
    if (widget) {
        addChildWidget(widget);
        m_leading = new QWidgetItem(widget);
    }
    invalidate();
}

void DesktopHalvesLayout::setTrailing(QWidget *widget)
{
    delete m_trailing;
    m_trailing = nullptr;
    if (widget) {
        addChildWidget(widget);
        m_trailing = new QWidgetItem(widget);
    }
    invalidate();
}

void DesktopHalvesLayout::setBreakpoint(int width)
{
    m_breakpoint = width;
    invalidate();
}

void DesktopHalvesLayout::setRowGap(int gap)
{
    m_rowGap = gap;
    invalidate();
}

void DesktopHalvesLayout::setColumnGap(int gap)
{
    m_columnGap = gap;
    invalidate();
}

void DesktopHalvesLayout::setRowMode(RowMode mode)
{
    m_mode = mode;
    invalidate();
}

void DesktopHalvesLayout::setRowAlignment(Qt::Alignment alignment)
{
    m_rowAlignment = alignment;
    invalidate();
}

void DesktopHalvesLayout::addItem(QLayoutItem *item)
{
    // Regions are set through setLeading and setTrailing only.
    delete item;
}

int DesktopHalvesLayout::count() const
{
    return (m_leading ? 1 : 0) + (m_trailing ? 1 : 0);
}

QLayoutItem *DesktopHalvesLayout::itemAt(int index) const
{
    if (index == 0) {
        return m_leading ? m_leading : m_trailing;
    }
    if (index == 1 && m_leading) {
        return m_trailing;
    }
    return nullptr;
}

QLayoutItem *DesktopHalvesLayout::takeAt(int index)
{
    QLayoutItem *item = itemAt(index);
    if (item == m_leading) {
        m_leading = nullptr;
    } else if (item == m_trailing) {
        m_trailing = nullptr;
    }
    return item;
}

Qt::Orientations DesktopHalvesLayout::expandingDirections() const
{
    return Qt::Horizontal;
}

bool DesktopHalvesLayout::hasHeightForWidth() const
{
    return true;
}

int DesktopHalvesLayout::heightForWidth(int width) const
{
    return plan(QRect(0, 0, width, 0)).height;
}

QSize DesktopHalvesLayout::minimumSize() const
{
    QSize size(0, 0);
    for (QLayoutItem *item : {m_leading, m_trailing}) {
        if (present(item)) {
            size.setHeight(std::max(size.height(), item->minimumSize().height()));
        }
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize DesktopHalvesLayout::sizeHint() const
{
    const QSize lead = present(m_leading) ? m_leading->sizeHint() : QSize(0, 0);
    const QSize trail = present(m_trailing) ? m_trailing->sizeHint() : QSize(0, 0);
    const int gap = lead.width() > 0 && trail.width() > 0 ? m_rowGap : 0;
    const QMargins margins = contentsMargins();
    return QSize(lead.width() + gap + trail.width() + margins.left() + margins.right(),
                 std::max(lead.height(), trail.height()) + margins.top() + margins.bottom());
}

bool DesktopHalvesLayout::present(const QLayoutItem *item)
{
    return item && !item->isEmpty();
}

int DesktopHalvesLayout::heightAt(QLayoutItem *item, int width)
{
    if (!present(item)) {
        return 0;
    }
    const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    return std::max(height, item->minimumSize().height());
}

DesktopHalvesLayout::Plan DesktopHalvesLayout::plan(const QRect &rect) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int width = area.width();
    const bool hasLeading = present(m_leading);
    const bool hasTrailing = present(m_trailing);
    Plan result;
    result.row = isRow(width);
    auto trailingNatural = [&](int limit) {
        return std::max(0, std::min(m_trailing->sizeHint().width(), limit));
    };
    if (!hasTrailing) {
        result.leading = QRect(area.left(), area.top(), width, heightAt(m_leading, width));
        result.height = result.leading.height();
    } else if (!hasLeading) {
        const int trailingWidth = trailingNatural(width);
        result.trailing = QRect(area.right() + 1 - trailingWidth, area.top(), trailingWidth,
                                heightAt(m_trailing, trailingWidth));
        result.height = result.trailing.height();
    } else if (result.row) {
        int leadingWidth = 0;
        int trailingWidth = 0;
        if (m_mode == RowMode::Halves) {
            leadingWidth = std::max(0, (width - m_rowGap) / 2);
            trailingWidth = trailingNatural(width - m_rowGap - leadingWidth);
        } else {
            trailingWidth = trailingNatural(width / 2);
            leadingWidth = std::max(0, width - m_rowGap - trailingWidth);
        }
        const int leadingHeight = heightAt(m_leading, leadingWidth);
        const int trailingHeight = heightAt(m_trailing, trailingWidth);
        result.height = std::max(leadingHeight, trailingHeight);
        auto top = [&](int height) {
            return m_rowAlignment & Qt::AlignVCenter ? area.top() + (result.height - height) / 2 : area.top();
        };
        result.leading = QRect(area.left(), top(leadingHeight), leadingWidth, leadingHeight);
        result.trailing =
            QRect(area.right() + 1 - trailingWidth, top(trailingHeight), trailingWidth, trailingHeight);
    } else {
        const int leadingHeight = heightAt(m_leading, width);
        const int trailingWidth = trailingNatural(width);
        const int trailingHeight = heightAt(m_trailing, trailingWidth);
        result.leading = QRect(area.left(), area.top(), width, leadingHeight);
        result.trailing = QRect(area.right() + 1 - trailingWidth, area.top() + leadingHeight + m_columnGap,
                                trailingWidth, trailingHeight);
        result.height = leadingHeight + m_columnGap + trailingHeight;
    }
    const QMargins margins = contentsMargins();
    result.height += margins.top() + margins.bottom();
    return result;
}

void DesktopHalvesLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const Plan result = plan(rect);
    m_row = result.row;
    if (present(m_leading)) {
        m_leading->setGeometry(result.leading);
    }
    if (present(m_trailing)) {
        m_trailing->setGeometry(result.trailing);
    }
}
