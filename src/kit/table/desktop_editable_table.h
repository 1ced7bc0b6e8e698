#pragma once

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class DesktopShadowCaster;
class QLabel;
class QScrollArea;

// A column of an editable table: its title, base width and the alignment of its header text.
struct DesktopEditableColumn
{
    QString title = {};
    qreal width = 0;
    Qt::Alignment textAlign = Qt::AlignHCenter;
};

// One line of an editable table: a key that keeps the line's inputs bound to it when lines are added or
// removed, and its cell widgets, one per column.
struct DesktopEditableRow
{
    QString key = {};
    QList<QWidget *> cells = {};
};

// A small grid of caller-built cells (inputs, selects, amounts, buttons, texts): every row laid out,
// rows as high as their tallest cell, the spare width shared equally by the columns, the whole grid
// scrolling sideways when wider than its place. The last columns can merge into single cells that span
// all rows. The table owns the cells it is given; cells left out of a new row list are deleted.
class DesktopEditableTable final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopEditableTable)

public:
    static constexpr int headerMinHeight = 40;
    static constexpr int rowMinHeight = 41;

    explicit DesktopEditableTable(QWidget *parent = nullptr);
    ~DesktopEditableTable() override;

    // Columns none of which has a title give a table of lines without a header row.
    void setColumns(const QList<DesktopEditableColumn> &columns);
    const QList<DesktopEditableColumn> &columns() const { return m_columns; }
    void setRows(const QList<DesktopEditableRow> &rows);
    const QList<DesktopEditableRow> &rows() const { return m_rows; }
    int rowIndexOf(const QString &key) const;
    void setBordered(bool bordered);
    bool isBordered() const { return m_bordered; }
    void setVerticalDividers(bool dividers);
    void setStriped(bool striped);
    // When not empty, the last mergedCells.size() columns show these once, beside all rows.
    void setMergedCells(const QList<QWidget *> &cells);
    // The header's text colour and font (detail item tables use the secondary text colour).
    void setHeaderStyle(const QColor &color, const QFont &font);

    // How far the columns may narrow, all in proportion, before the grid scrolls sideways: a fraction of
    // their base widths (1, the default, keeps them at their base).
    void setShrinkFloor(qreal fraction);
    // Column widths at a grid width: each gains the same share of the spare width.
    static QList<qreal> resolveWidths(const QList<DesktopEditableColumn> &columns, qreal available);
    QList<qreal> columnWidths() const;
    // Where a body cell, a merged cell and the header stand in the grid's coordinates.
    QRect cellRect(int row, int column) const;
    QRect mergedCellRect(int index) const;
    QRect headerRect() const;
    QWidget *grid() const;
    QScrollArea *scrollArea() const { return m_scroll; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    class Grid;
    class Frame;
    struct Plan
    {
        QList<qreal> widths;
        QList<int> edges;
        int headerHeight = 0;
        QList<int> rowTops;
        QList<int> rowHeights;
        int bodyTop = 0;
        int bodyHeight = 0;
        int width = 0;
        int height = 0;
    };

    Plan plan(int width) const;
    int gridWidth(int available) const;
    qreal baseWidth() const;
    // The least grid width before it scrolls: the base width at the shrink floor.
    qreal leastWidth() const;
    int mergedCount() const;
    void arrange();
    void rebuildHeaders();
    void adopt(QWidget *cell, const QString &title);

    QList<DesktopEditableColumn> m_columns;
    QList<DesktopEditableRow> m_rows;
    QList<QWidget *> m_merged;
    QList<QLabel *> m_headers;
    bool m_bordered = true;
    qreal m_shrinkFloor = 1.0;
    bool m_verticalDividers = true;
    bool m_striped = false;
    QColor m_headerColor;
    QFont m_headerFont;
    QScrollArea *m_scroll;
    Grid *m_grid;
    Frame *m_frame;
    DesktopShadowCaster *m_shadow = nullptr;
    Plan m_plan;
    bool m_arranging = false;
};
