/*
 * Flattens a hierarchy into the list of rows that are currently visible and paints, sizes and
 * hit-tests them by row index times row height. Changes to the nodes, the filter or the expansion
 * rebuild that list, while changes to check or selection state only repaint, because these states
 * are asked from the owner's callbacks when needed. A click is turned into a wanted state by
 * clickRequest and handed to the owner; the tree stores no check state itself. Setting a selection
 * callback switches the same rows from check boxes to single selection.
 */
#include "kit/tree/desktop_tree.h"

#include "kit/icons/desktop_icon_engine.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_plain_tool_tip.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QToolTip>

DesktopTree::DesktopTree(bool initiallyExpanded, QWidget *parent)
    : QWidget(parent)
    , m_initiallyExpanded(initiallyExpanded)
{
    setObjectName(QStringLiteral("desktop-tree"));
    // Without tracking, move events arrive only while a button is held, and the hover highlight
    // would not follow the mouse.
    setMouseTracking(true);
    setFont(DesktopThemeFonts::font(14));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // There are no nodes yet, so for an initially collapsed tree this only sets m_collapsePending,
    // and the first non-empty setItems does the collapsing.
    resetExpansion();
}

// Expansion is kept as a set of collapsed ids, so nodes that return with the same id keep their
// state. Ids not in the set start expanded, unless a collapse is still pending.
void DesktopTree::setItems(QList<DesktopTreeItem> items)
{
    m_items = std::move(items);
    // A reset made before the tree had nodes applies to the first nodes it gets.
    if (m_collapsePending && !m_items.isEmpty()) {
        m_collapsePending = false;
        collectAll(m_items);
    }
    rebuildRows();
}

void DesktopTree::setValueOf(ValueOf valueOf)
{
    m_valueOf = std::move(valueOf);
    update();
}

// An empty function brings the check boxes back, as isSelecting only tests whether one is set.
void DesktopTree::setSelection(std::function<bool(const QString &id)> isSelected)
{
    m_isSelected = std::move(isSelected);
    update();
}

void DesktopTree::setOnChanged(std::function<void(const QString &, bool)> action)
{
    m_onChanged = std::move(action);
}

void DesktopTree::setTreeEnabled(bool enabled)
{
    m_enabled = enabled;
    update();
}

void DesktopTree::setQuery(const QString &query)
{
    m_query = query;
    rebuildRows();
}

void DesktopTree::setExpansionRevision(int revision)
{
    // The same revision may be passed again on every update without losing what the user expanded
    // or collapsed.
    if (revision == m_revision) {
        return;
    }
    m_revision = revision;
    resetExpansion();
    rebuildRows();
}

void DesktopTree::refreshStates()
{
    update();
}

// Leaves are recorded too. That changes nothing while they have no children, but a leaf that later
// gains some starts collapsed.
void DesktopTree::collectAll(const QList<DesktopTreeItem> &items)
{
    for (const DesktopTreeItem &item : items) {
        m_collapsed.insert(item.id);
        collectAll(item.children);
    }
}

// Changes only the collapsed set; a caller that already has rows must rebuild them afterwards.
void DesktopTree::resetExpansion()
{
    m_collapsed.clear();
    m_collapsePending = false;
    if (!m_initiallyExpanded) {
        m_collapsePending = m_items.isEmpty();
        collectAll(m_items);
    }
}

// True when the node or any descendant contains the needle, which must already be in lower case.
// Ancestors of a hit therefore stay visible, but a hit does not keep its children: with "ab", a
// node "Abc" is listed while its child "xyz" is not.
bool DesktopTree::matches(const DesktopTreeItem &item, const QString &needle) const
{
    if (needle.isEmpty() || item.label.toLower().contains(needle)) {
        return true;
    }
    for (const DesktopTreeItem &child : item.children) {
        if (matches(child, needle)) {
            return true;
        }
    }
    return false;
}

void DesktopTree::appendRows(const QList<DesktopTreeItem> &items, int depth, const QString &needle)
{
    for (const DesktopTreeItem &item : items) {
        if (!matches(item, needle)) {
            continue;
        }
        const bool collapsed = m_collapsed.contains(item.id);
        m_rows.append(Row{item.id, item.label, depth, !item.children.isEmpty(), !collapsed, item.disabled});
        // A filter lists hits even below collapsed nodes. The collapsed set is left alone, so
        // clearing the filter restores the earlier expansion.
        if (!item.children.isEmpty() && (!collapsed || !needle.isEmpty())) {
            appendRows(item.children, depth + 1, needle);
        }
    }
}

void DesktopTree::rebuildRows()
{
    m_rows.clear();
    appendRows(m_items, 0, m_query.toLower());
    // The old index could now mean another row, so no row is highlighted until the mouse moves
    // again.
    m_hoverRow = -1;
    // The number of rows determines the height, so the enclosing layout has to ask for the size
    // again.
    updateGeometry();
    update();
}

// An empty result means partly checked; without a callback every node counts as unchecked.
std::optional<bool> DesktopTree::stateOf(const QString &id) const
{
    return m_valueOf ? m_valueOf(id) : std::optional<bool>(false);
}

int DesktopTree::rowIndexOf(const QString &id) const
{
    for (int index = 0; index < m_rows.size(); ++index) {
        if (m_rows.at(index).id == id) {
            return index;
        }
    }
    return -1;
}

QRect DesktopTree::rowRect(int index) const
{
    return QRect(0, index * rowHeight, width(), rowHeight);
}

QRect DesktopTree::expanderRect(int index) const
{
    if (index < 0 || index >= m_rows.size()) {
        return {};
    }
    // Row 3 at depth 2 gives x 36, y 96, 28 wide and 32 high. A bad index gives a null rectangle,
    // which checkBoxRect relies on.
    return QRect(m_rows.at(index).depth * indentPerDepth, index * rowHeight, expanderWidth, rowHeight);
}

QRect DesktopTree::checkBoxRect(int index) const
{
    const QRect expander = expanderRect(index);
    if (expander.isNull()) {
        return {};
    }
    if (isSelecting()) {
        // The zero width lets callers use right() + 1 as the start of the name in both modes. At
        // depth 0 the box starts at x 28, so with the gap of 6 the name starts at 34 here and at
        // 52 beside a check box.
        return QRect(expander.right() + 1, expander.top() + (rowHeight - checkBoxSize) / 2, 0, checkBoxSize);
    }
    return QRect(expander.right() + 1, expander.top() + (rowHeight - checkBoxSize) / 2, checkBoxSize,
                 checkBoxSize);
}

std::optional<bool> DesktopTree::clickRequest(int index) const
{
    if (index < 0 || index >= m_rows.size() || !m_enabled || m_rows.at(index).disabled) {
        return std::nullopt;
    }
    if (isSelecting()) {
        return !isSelected(m_rows.at(index).id);
    }
    const std::optional<bool> state = stateOf(m_rows.at(index).id);
    // Unchecked and partly checked both ask for true; only a fully checked node asks for false.
    return !(state && *state);
}

QString DesktopTree::expanderToolTip(int index) const
{
    if (index < 0 || index >= m_rows.size() || !m_rows.at(index).hasChildren) {
        return {};
    }
    return m_rows.at(index).expanded ? QStringLiteral("收起") : QStringLiteral("展开");
}

void DesktopTree::toggleExpansion(const QString &id)
{
    if (m_collapsed.contains(id)) {
        m_collapsed.remove(id);
    } else {
        m_collapsed.insert(id);
    }
    rebuildRows();
}

void DesktopTree::clickCheckBox(const QString &id)
{
    // An id that is filtered out or below a collapsed node has no row. Its index of -1 makes
    // clickRequest return none, so the owner is not called.
    const int index = rowIndexOf(id);
    const std::optional<bool> wanted = clickRequest(index);
    if (wanted && m_onChanged) {
        m_onChanged(id, *wanted);
    }
}

QSize DesktopTree::sizeHint() const
{
    return QSize(240, int(m_rows.size()) * rowHeight);
}

QSize DesktopTree::minimumSizeHint() const
{
    return QSize(120, int(m_rows.size()) * rowHeight);
}

bool DesktopTree::hasHeightForWidth() const
{
    return true;
}

int DesktopTree::heightForWidth(int) const
{
    return int(m_rows.size()) * rowHeight;
}

void DesktopTree::setSelectedBold(bool bold)
{
    m_selectedBold = bold;
    update();
}

QFont DesktopTree::labelFont(const QString &id) const
{
    QFont shown = font();
    if (m_selectedBold && isSelected(id)) {
        shown.setWeight(QFont::DemiBold);
    }
    return shown;
}

void DesktopTree::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only rows touching the exposed area are painted: a rectangle from y 40 to 100 covers rows 1
    // to 3. With no rows, last is -1 and the loop does not run.
    const int first = qMax(0, event->rect().top() / rowHeight);
    const int last = qMin(int(m_rows.size()) - 1, event->rect().bottom() / rowHeight);
    const QFontMetrics metrics(font());
    for (int index = first; index <= last; ++index) {
        const Row &row = m_rows.at(index);
        const bool selected = isSelected(row.id);
        if (selected) {
            painter.fillRect(rowRect(index), DesktopPalette::accentContainer);
        } else if (index == m_hoverRow) {
            painter.fillRect(rowRect(index), DesktopPalette::disabledFill);
        }
        if (row.hasChildren) {
            const QRect expander = expanderRect(index);
            const QRectF icon(expander.center().x() - 8 + 0.5, expander.center().y() - 8 + 0.5, 16, 16);
            DesktopIconEngine::paintIcon(&painter, icon,
                                         row.expanded ? QStringLiteral("expand_more")
                                                      : QStringLiteral("chevron_right"),
                                         DesktopPalette::secondaryText);
        }
        const int textLeft = checkBoxRect(index).right() + 1 + 6;
        const QRect text(textLeft, index * rowHeight, qMax(0, width() - textLeft - 4), rowHeight);
        if (isSelecting()) {
            painter.setPen(row.disabled ? DesktopPalette::disabledText
                                        : (selected ? DesktopPalette::accent : DesktopPalette::regularText));
            const QFont shown = labelFont(row.id);
            painter.setFont(shown);
            // The text is shortened with the metrics of the font it is drawn in, because the bold
            // name of a selected row is wider.
            painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                             QFontMetrics(shown).elidedText(row.label, Qt::ElideRight, text.width()));
            continue;
        }
        const std::optional<bool> state = stateOf(row.id);
        // Asks the same function as a click does, so the box is grey exactly when clicking it
        // would have no effect.
        const bool reacts = clickRequest(index).has_value();
        QString glyph = QStringLiteral("check_box_outline_blank");
        if (!state) {
            glyph = QStringLiteral("indeterminate_check_box");
        } else if (*state) {
            glyph = QStringLiteral("check_box");
        }
        QColor boxColor = state && !*state ? DesktopPalette::placeholder : DesktopPalette::accent;
        if (!reacts) {
            boxColor = DesktopPalette::disabledBorder;
        }
        DesktopIconEngine::paintIcon(&painter, QRectF(checkBoxRect(index)), glyph, boxColor);
        painter.setPen(row.disabled ? DesktopPalette::disabledText : DesktopPalette::regularText);
        painter.setFont(font());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(row.label, Qt::ElideRight, text.width()));
    }
}

void DesktopTree::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    const int index = point.y() / rowHeight;
    if (index < 0 || index >= m_rows.size()) {
        return;
    }
    // A copy, because toggling clears m_rows and the owner's callback may replace the nodes; a
    // reference into the list, and the id passed on from it, would then dangle.
    const Row row = m_rows.at(index);
    if (row.hasChildren && expanderRect(index).contains(point)) {
        toggleExpansion(row.id);
    } else if (isSelecting() || checkBoxRect(index).adjusted(-4, -6, 4, 6).contains(point)) {
        clickCheckBox(row.id);
    }
    event->accept();
}

void DesktopTree::mouseMoveEvent(QMouseEvent *event)
{
    const int index = int(event->position().y()) / rowHeight;
    const int hover = index >= 0 && index < m_rows.size() ? index : -1;
    if (hover != m_hoverRow) {
        m_hoverRow = hover;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void DesktopTree::leaveEvent(QEvent *event)
{
    m_hoverRow = -1;
    update();
    QWidget::leaveEvent(event);
}

bool DesktopTree::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = help->pos().y() / rowHeight;
        QString tip;
        if (index >= 0 && index < m_rows.size()) {
            // A leaf has no expander tip, so its empty text leads to hiding whatever tip is still
            // shown.
            if (expanderRect(index).contains(help->pos())) {
                tip = expanderToolTip(index);
            } else if (help->pos().x() > checkBoxRect(index).right()) {
                tip = desktopPlainToolTip(m_rows.at(index).label);
            }
        }
        if (tip.isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), tip, this);
        }
        return true;
    }
    return QWidget::event(event);
}
