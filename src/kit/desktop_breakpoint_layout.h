#pragma once

#include <QtWidgets/QLayout>

#include <functional>

// Two regions side by side at or above a width, stacked below it. The same widgets move between the
// two arrangements, so typed text, focus and scroll positions survive the switch.
class DesktopBreakpointLayout final : public QLayout
{
public:
    explicit DesktopBreakpointLayout(QWidget *parent = nullptr);
    ~DesktopBreakpointLayout() override;

    void setLeading(QWidget *widget);
    void setTrailing(QWidget *widget);
    QWidget *leading() const;
    QWidget *trailing() const;
    // The row is used when the width offered is at least this (a width exactly at it keeps the row).
    void setBreakpoint(qreal width);
    qreal breakpoint() const { return m_breakpoint; }
    void setRowGap(int gap);
    void setColumnGap(int gap);
    // In the row, the trailing region is at most this fraction of the width (0: its natural width).
    void setTrailingMaxFraction(qreal fraction);
    // In the column, the trailing region is stretched (0) or kept at its natural width and aligned.
    void setColumnTrailingAlignment(Qt::Alignment alignment);
    // In the row, how the two regions are aligned vertically.
    void setRowAlignment(Qt::Alignment alignment);
    // Told whenever the arrangement switches (true: row).
    void setModeObserver(std::function<void(bool)> observer);
    bool isRow(int width) const;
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
    static int heightAt(QLayoutItem *item, int width);

    QLayoutItem *m_leading = nullptr;
    QLayoutItem *m_trailing = nullptr;
    qreal m_breakpoint = 0;
    int m_rowGap = 12;
    int m_columnGap = 12;
    qreal m_trailingMaxFraction = 0;
    Qt::Alignment m_columnTrailingAlignment;
    Qt::Alignment m_rowAlignment = Qt::AlignVCenter;
    std::function<void(bool)> m_observer;
    bool m_row = true;
};
