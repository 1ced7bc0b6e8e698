#pragma once

#include <QtWidgets/QLayout>

#include <functional>

// A leading and a trailing region that sit in one row from some width up and stack below it. The same
// widgets move between the two arrangements, so typed text, focus and scroll positions survive the
// switch; each layout decides only where the two regions go.
class DesktopTwoRegionLayout : public QLayout
{
public:
    ~DesktopTwoRegionLayout() override;

    void setLeading(QWidget *widget);
    void setTrailing(QWidget *widget);
    QWidget *leading() const;
    QWidget *trailing() const;
    void setRowGap(int gap);
    void setColumnGap(int gap);
    // In the row, how the two regions are aligned vertically.
    void setRowAlignment(Qt::Alignment alignment);
    // Told whenever the arrangement switches (true: row).
    void setModeObserver(std::function<void(bool)> observer);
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

protected:
    struct Plan
    {
        QRect leading;
        QRect trailing;
        int height = 0;
        bool row = true;
    };

    DesktopTwoRegionLayout(QWidget *parent, int gap, Qt::Alignment rowAlignment);

    // Where the regions go inside the area left by the margins; the height is without the margins.
    virtual Plan plan(const QRect &area) const = 0;

    QLayoutItem *leadingItem() const { return m_leading; }
    QLayoutItem *trailingItem() const { return m_trailing; }
    int rowGap() const { return m_rowGap; }
    int columnGap() const { return m_columnGap; }
    static bool present(const QLayoutItem *item);
    static int heightAt(QLayoutItem *item, int width);
    // The trailing region's natural width, kept within the limit.
    int trailingWidthWithin(int limit) const;

    Plan leadingAlone(const QRect &area, bool row) const;
    Plan trailingAlone(const QRect &area, bool row, bool alignRight) const;
    Plan rowPlan(const QRect &area, int leadingWidth, int trailingX, int trailingWidth) const;
    Plan columnPlan(const QRect &area, int trailingX, int trailingWidth) const;

private:
    void setRegion(QLayoutItem *&region, QWidget *widget);
    Plan planWithMargins(const QRect &rect) const;

    QLayoutItem *m_leading = nullptr;
    QLayoutItem *m_trailing = nullptr;
    int m_rowGap;
    int m_columnGap;
    Qt::Alignment m_rowAlignment;
    std::function<void(bool)> m_observer;
    bool m_row = true;
};
