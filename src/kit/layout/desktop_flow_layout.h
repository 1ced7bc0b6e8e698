#pragma once

#include <QtWidgets/QLayout>

// A wrapping flow: items left to right (or packed to the right), a new line when the next one does not
// fit, each line's items centred vertically. An item wider than the line is narrowed to it.
class DesktopFlowLayout final : public QLayout
{
public:
    explicit DesktopFlowLayout(QWidget *parent = nullptr, int horizontalSpacing = 12,
                               int verticalSpacing = 12);
    ~DesktopFlowLayout() override;

    void setSpacings(int horizontal, int vertical);
    int horizontalSpacing() const { return m_horizontalSpacing; }
    int verticalSpacing() const { return m_verticalSpacing; }
    // Qt::AlignLeft or Qt::AlignRight: where the items of each line gather.
    void setLineAlignment(Qt::Alignment alignment);
    // Each item is at least this high and centred in that height.
    void setMinimumItemHeight(int height);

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
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_horizontalSpacing;
    int m_verticalSpacing;
    Qt::Alignment m_lineAlignment = Qt::AlignLeft;
    int m_minimumItemHeight = 0;
};
