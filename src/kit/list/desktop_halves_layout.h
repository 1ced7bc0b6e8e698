#pragma once

#include <QtWidgets/QLayout>

// Two regions in one row from a width up, stacked below it. In the row the leading region fills the
// left half and the trailing one keeps to the right edge at its natural width, at most the other half;
// or, trailing first, the trailing one takes up to half and the leading one the rest. In the column
// the trailing region follows right-aligned, and only when it has something to show.
class DesktopHalvesLayout final : public QLayout
{
public:
    enum class RowMode
    {
        Halves,
        TrailingFirst
    };

    explicit DesktopHalvesLayout(QWidget *parent = nullptr);
    ~DesktopHalvesLayout() override;

    void setLeading(QWidget *widget);
    void setTrailing(QWidget *widget);
    // The row is used from this width up (a width exactly at it keeps the row).
    void setBreakpoint(int width);
    int breakpoint() const { return m_breakpoint; }
    void setRowGap(int gap);
    void setColumnGap(int gap);
    void setRowMode(RowMode mode);
    void setRowAlignment(Qt::Alignment alignment);
    bool isRow(int width) const { return width >= m_breakpoint; }
    bool currentlyRow() const { return m_row; }

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    struct Plan
    {
        QRect leading;
        QRect trailing;
        int height = 0;
        bool row = true;
    };
    Plan plan(const QRect &rect) const;
    static bool present(const QLayoutItem *item);
    static int heightAt(QLayoutItem *item, int width);

    QLayoutItem *m_leading = nullptr;
    QLayoutItem *m_trailing = nullptr;
    int m_breakpoint = 0;
    int m_rowGap = 8;
    int m_columnGap = 8;
    RowMode m_mode = RowMode::Halves;
    Qt::Alignment m_rowAlignment = Qt::AlignTop;
    bool m_row = true;
};
