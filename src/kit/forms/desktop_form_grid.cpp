/*
 * Places child widgets in equal columns whose number depends on the width at hand. One private
 * pass, arrange, both measures and places: heightForWidth and sizeHint run it without applying,
 * and setGeometry runs it with applying, so the height reported and the rows placed come from the
 * same arithmetic. The pass reads the spacing, the column count and the cell width from the owning
 * widget, and asks spanOf for each child.
 */
#include "kit/forms/desktop_form_grid.h"

#include "kit/forms/desktop_form_field.h"

#include <QtWidgets/QLayout>

#include <cmath>

class DesktopFormGrid::Layout final : public QLayout
{
public:
    explicit Layout(DesktopFormGrid *grid)
        : QLayout(grid)
        , m_grid(grid)
    {
        setContentsMargins(0, 0, 0, 0);
    }
    // A layout owns its items, so they are deleted here; the widgets inside them belong to the
    // grid widget.
    ~Layout() override { qDeleteAll(m_items); }

    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        // The null past the end is what stops the loop in setChildren, and what Qt expects;
        // QList::takeAt itself must not be given an index out of range.
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override
    {
        int width = 0;
        for (QLayoutItem *item : m_items) {
            width = qMax(width, item->sizeHint().width());
        }
        return QSize(width, heightForWidth(width));
    }
    QSize minimumSize() const override { return QSize(0, 0); }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    int arrange(const QRect &rect, bool apply) const
    {
        const DesktopFormGrid::Options &options = m_grid->m_options;
        const int width = rect.width();
        const int columns = m_grid->columnsAt(width);
        const qreal cell = m_grid->cellWidthAt(width);
        int column = 0;
        int y = rect.top();
        int lineHeight = 0;
        bool lineOpen = false;
        struct Pending
        {
            QLayoutItem *item;
            QRect geometry;
        };
        QList<Pending> line;
        // Geometries wait in the line until it closes, then y moves on by the tallest item. Each
        // item keeps its own height and is not stretched to the line's.
        auto closeLine = [&] {
            if (apply) {
                for (const Pending &pending : line) {
                    pending.item->setGeometry(pending.geometry);
                }
            }
            line.clear();
            y += lineHeight + options.rowSpacing;
            lineHeight = 0;
            column = 0;
            lineOpen = false;
        };
        for (QLayoutItem *item : m_items) {
            QWidget *widget = item->widget();
            // Skipped before it takes a column, so the children after a hidden one move up into
            // its place.
            if (!widget || widget->isHidden()) {
                continue;
            }
            const int span = DesktopFormGrid::spanOf(widget, columns);
            // With two columns, a full-width child after a single one gives 1 + 2 > 2 and starts a
            // new line, leaving the second cell empty.
            if (lineOpen && column + span > columns) {
                closeLine();
            }
            const qreal left = column * (cell + options.columnSpacing);
            const qreal childWidth = cell * span + options.columnSpacing * (span - 1);
            const int x = rect.left() + int(std::lround(left));
            // Both edges are rounded, not the width, so errors do not add up. At 625 wide with
            // spacing 24 a cell is 300.5: the first child covers 0 to 301, the second starts at
            // 325 and is 300 wide, ending exactly at 625.
            const int w = int(std::lround(left + childWidth)) - int(std::lround(left));
            const int h = item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
            line.append({item, QRect(x, y, w, h)});
            lineHeight = qMax(lineHeight, h);
            lineOpen = true;
            column += span;
        }
        if (lineOpen) {
            closeLine();
            // Closing the last line added a spacing with no row below it, so it is taken back; a
            // grid with nothing visible has height 0.
            y -= options.rowSpacing;
        }
        return y - rect.top();
    }

    DesktopFormGrid *m_grid;
    QList<QLayoutItem *> m_items;
};

DesktopFormGrid::DesktopFormGrid(const Options &options, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
    , m_layout(new Layout(this))
{
    setObjectName(QStringLiteral("desktop-form-grid"));
    // At least one column, since cellWidthAt divides by this number.
    m_options.columns = qMax(1, m_options.columns);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void DesktopFormGrid::addChild(QWidget *child)
{
    m_layout->addWidget(child);
}

void DesktopFormGrid::setChildren(const QList<QWidget *> &children)
{
    // The old widgets are deleted before the new ones are added, so the list must not contain a
    // child the grid already holds.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (QWidget *child : children) {
        addChild(child);
    }
}

int DesktopFormGrid::columnsAt(int width) const
{
    return width >= m_options.breakpoint ? m_options.columns : 1;
}

qreal DesktopFormGrid::cellWidthAt(int width) const
{
    const int columns = columnsAt(width);
    // The gaps come off first: 624 wide with two columns and spacing 24 gives (624 - 24) / 2 =
    // 300.
    return (width - (columns - 1) * qreal(m_options.columnSpacing)) / columns;
}

int DesktopFormGrid::spanOf(const QWidget *child, int columns)
{
    // A widget without this property reads as false and goes on to the field check.
    if (child->property("desktopFormFullWidth").toBool()) {
        return columns;
    }
    if (const auto *field = qobject_cast<const DesktopFormField *>(child); field && field->spansFullWidth()) {
        return columns;
    }
    return 1;
}
