/*
 * Shows the options of a menu as one scrolling list with its own model and painting. New rows
 * enter through the view, which resets the model, restores the current row and fixes its own
 * height to fit. The delegate reads each row back through the model's roles and draws its box and
 * lines. The row height comes from one shared formula, so layout, painting and the height of the
 * view agree. Clicks and keys both end in pick, which emits the row number and leaves the row data
 * unchanged.
 */
#include "kit/select/desktop_option_list.h"

#include "kit/icons/desktop_icon_engine.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_plain_tool_tip.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

DesktopOptionRow desktopEmptyOptionRow()
{
    // With enabled false, pick turns this row down, and without a checked value no box is drawn.
    return DesktopOptionRow{QStringLiteral("暂无数据"), false, false, std::nullopt};
}

DesktopOptionListModel::DesktopOptionListModel(QObject *parent)
    : QAbstractListModel(parent)
{}

void DesktopOptionListModel::setRows(QList<DesktopOptionRow> rows)
{
    // A reset makes the view drop its current index, which is why the view's setRows notes the row
    // number first.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int DesktopOptionListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DesktopOptionListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    const DesktopOptionRow &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.label;
    case Qt::ToolTipRole:
        // Painted lines may be cut with an ellipsis, so the tool tip is built from the whole
        // label.
        return desktopPlainToolTip(row.label);
    case SelectedRole:
        return row.selected;
    case CheckedRole:
        // A row without a box also reads as false here; HasCheckRole tells it from an unticked
        // one.
        return row.checked.value_or(false);
    case HasCheckRole:
        return row.checked.has_value();
    default:
        return {};
    }
}

Qt::ItemFlags DesktopOptionListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return Qt::NoItemFlags;
    }
    // The delegate takes its grey colours from the missing enabled flag, so this must follow the
    // row's enabled field.
    return m_rows.at(index.row()).enabled ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsSelectable;
}

DesktopOptionDelegate::DesktopOptionDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{}

void DesktopOptionDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool enabled = index.flags().testFlag(Qt::ItemIsEnabled);
    const bool selected = index.data(DesktopOptionListModel::SelectedRole).toBool();
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    // The current row is also lit when the style option lacks the focus state but the view itself
    // has the focus. The cast requires that the delegate is used on a QListView.
    const bool current = option.state.testFlag(QStyle::State_HasFocus) ||
                         (option.widget && option.widget->hasFocus() &&
                          static_cast<const QListView *>(option.widget)->currentIndex() == index);
    if (enabled && (hovered || current)) {
        painter->fillRect(option.rect, DesktopPalette::disabledFill);
    }
    int left = option.rect.left() + 20;
    if (index.data(DesktopOptionListModel::HasCheckRole).toBool()) {
        const bool checked = index.data(DesktopOptionListModel::CheckedRole).toBool();
        const QRectF box(option.rect.left() + 14, option.rect.center().y() - 9, 18, 18);
        QColor color = checked ? DesktopPalette::accent : DesktopPalette::placeholder;
        if (!enabled) {
            color = DesktopPalette::disabledBorder;
        }
        DesktopIconEngine::paintIcon(
            painter, box, checked ? QStringLiteral("check_box") : QStringLiteral("check_box_outline_blank"),
            color);
        // The box starts 14 in and is 18 wide, so it ends at 32 and leaves a gap of 8 before the
        // text.
        left = option.rect.left() + 40;
    }
    const QFont font = DesktopThemeFonts::font(14, selected ? QFont::Bold : QFont::Normal);
    QColor color = selected ? DesktopPalette::accent : DesktopPalette::regularText;
    if (!enabled) {
        color = DesktopPalette::disabledText;
    }
    const QStringList lines = index.data(Qt::DisplayRole).toString().split(QLatin1Char('\n'));
    // Keeps 12 free on the right, and never goes below zero in a very narrow row.
    const int width = qMax(0, option.rect.right() - 12 - left);
    // The first line takes a row of its own height, each further line its own strip below it; the
    // block stands centred in the row.
    const int block = DesktopOptionListView::rowHeightOf(lines.join(QLatin1Char('\n'))) -
                      DesktopOptionListView::rowHeight + 20;
    int top = option.rect.top() + (option.rect.height() - block) / 2;
    for (qsizetype at = 0; at < lines.size(); ++at) {
        const bool first = at == 0;
        const QFont lineFont = first ? font : DesktopThemeFonts::font(12);
        const int height = first ? 20 : DesktopOptionListView::extraLineHeight;
        painter->setFont(lineFont);
        // In a disabled row every line takes the disabled colour; otherwise only the lines after
        // the first turn to the secondary grey.
        painter->setPen(first || !enabled ? color : DesktopPalette::secondaryText);
        painter->drawText(QRect(left, top, width, height), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(lineFont).elidedText(lines.at(at), Qt::ElideRight, width));
        top += height;
    }
    painter->restore();
}

QSize DesktopOptionDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QFont font = DesktopThemeFonts::font(14);
    const int check = index.data(DesktopOptionListModel::HasCheckRole).toBool() ? 20 : 0;
    const QString label = index.data().toString();
    int width = 0;
    for (const QString &line : label.split(QLatin1Char('\n'))) {
        width = qMax(width, QFontMetrics(font).horizontalAdvance(line));
    }
    // The 32 is the text inset of 20 plus the 12 kept free on the right; a check box moves the
    // text another 20 along. These must change together with the offsets in paint.
    return QSize(width + 32 + check, DesktopOptionListView::rowHeightOf(label));
}

int DesktopOptionListView::rowHeightOf(const QString &label)
{
    // A label of three lines has two breaks, so its row is 34 + 2 * 18 = 70 high.
    return rowHeight + int(label.count(QLatin1Char('\n'))) * extraLineHeight;
}

DesktopOptionListView::DesktopOptionListView(QWidget *parent)
    : QListView(parent)
    , m_model(new DesktopOptionListModel(this))
{
    setObjectName(QStringLiteral("desktop-option-list"));
    setModel(m_model);
    setItemDelegate(new DesktopOptionDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(true);
    // The chosen row is marked through SelectedRole, so Qt's own selection stays off and the
    // current index serves only for keyboard movement.
    setSelectionMode(QAbstractItemView::NoSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) { pick(index.row()); });
}

void DesktopOptionListView::setRows(QList<DesktopOptionRow> rows)
{
    // The place is kept by row number, not by label: after a filter the same number may stand for
    // another option. If the new list is too short, no row is made current here.
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    // Rows of one height are laid out without asking each; a taller row makes the view ask every row.
    bool uniform = true;
    for (const DesktopOptionRow &row : rows) {
        uniform = uniform && !row.label.contains(QLatin1Char('\n'));
    }
    setUniformItemSizes(uniform);
    m_model->setRows(std::move(rows));
    if (current >= 0 && current < m_model->rowCount()) {
        setCurrentIndex(m_model->index(current));
    }
    // Has to follow the model update, because sizeHint measures the rows the model holds now.
    setFixedHeight(sizeHint().height());
    updateGeometry();
}

void DesktopOptionListView::setMaxHeight(int height)
{
    m_maxHeight = height;
    setFixedHeight(sizeHint().height());
}

void DesktopOptionListView::setPreferredWidth(int width)
{
    m_preferredWidth = width;
    updateGeometry();
}

void DesktopOptionListView::setLeastWidth(int width)
{
    m_leastWidth = width;
    updateGeometry();
}

// The single gate for mouse and keyboard. The range is tested before the row is read, and a
// disabled row or a disabled view emits nothing.
void DesktopOptionListView::pick(int row)
{
    if (row < 0 || row >= m_model->rowCount() || !m_model->rows().at(row).enabled || !isEnabled()) {
        return;
    }
    emit picked(row);
}

QSize DesktopOptionListView::sizeHint() const
{
    // A preferred width above zero is used as it is, without the cap or the least width.
    int width = m_preferredWidth;
    if (width <= 0) {
        const QFontMetrics metrics(DesktopThemeFonts::font(14));
        for (const DesktopOptionRow &row : m_model->rows()) {
            for (const QString &line : row.label.split(QLatin1Char('\n'))) {
                width = qMax(width, metrics.horizontalAdvance(line) + 52 + (row.checked ? 20 : 0));
            }
        }
        // The least width is applied after the cap and so wins over it: a measured 552 becomes
        // 480, but with a least width of 600 the result is 600.
        width = qMax(qMin(width, 480), m_leastWidth);
    }
    return QSize(width, qMin(m_maxHeight, rowsHeight()));
}

int DesktopOptionListView::rowsHeight() const
{
    int height = 0;
    for (const DesktopOptionRow &row : m_model->rows()) {
        height += rowHeightOf(row.label);
        // Long lists need not be added up in full, as sizeHint cuts the sum to the maximum anyway.
        // With the default 272, rows of 34 stop the loop at the eighth.
        if (height >= m_maxHeight) {
            break;
        }
    }
    return height;
}

QSize DesktopOptionListView::minimumSizeHint() const
{
    // The width may shrink to 60, since labels are cut to fit, but the height stays that of
    // sizeHint.
    return QSize(60, sizeHint().height());
}

void DesktopOptionListView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (currentIndex().isValid()) {
            pick(currentIndex().row());
        }
        // Accepted even when nothing was picked, so the key does not travel on to the parent
        // widget.
        event->accept();
        return;
    case Qt::Key_Up:
        // Above the first row the focus goes back to the entry before the list.
        if (!currentIndex().isValid() || currentIndex().row() == 0) {
            event->ignore();
            return;
        }
        break;
    case Qt::Key_Down:
        // On the last row the key is ignored and passes to the parent, which can then move the
        // focus beyond the list.
        if (currentIndex().isValid() && currentIndex().row() == m_model->rowCount() - 1) {
            event->ignore();
            return;
        }
        break;
    // These keys are left to the parent widget, so the list does not hold the focus or swallow a
    // request to close.
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        event->ignore();
        return;
    default:
        break;
    }
    QListView::keyPressEvent(event);
}

void DesktopOptionListView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    // Enter and Space act on the current row, so a list that gains the focus needs one; a row that
    // is already current is kept.
    if (!currentIndex().isValid() && m_model->rowCount() > 0) {
        setCurrentIndex(m_model->index(0));
    }
}
