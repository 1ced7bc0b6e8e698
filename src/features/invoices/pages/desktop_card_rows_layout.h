#pragma once

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtWidgets/QLayout>

#include <algorithm>

// The cards of the boards' totals and of their issuer overviews, 12 apart both
// ways, each as wide as its share of the row: three to a row from 768 pixels
// up, else one; or as many to a row as stand a least width.
class DesktopCardRowsLayout final : public QLayout
{
public:
    static constexpr int gap = 12;
    static constexpr int threeColumnWidth = 768;

    explicit DesktopCardRowsLayout(QWidget *parent)
        : QLayout(parent)
    {
        setContentsMargins(0, 0, 0, 0);
    }
    // As many to a row as stand at least `leastWidth` wide (one at the least).
    static DesktopCardRowsLayout *fitting(QWidget *parent, int leastWidth)
    {
        auto *layout = new DesktopCardRowsLayout(parent);
        layout->m_leastWidth = leastWidth;
        return layout;
    }
    ~DesktopCardRowsLayout() override
    {
        while (QLayoutItem *item = takeAt(0)) {
            delete item;
        }
    }

    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override
    {
        int width = 0;
        for (QLayoutItem *item : m_items) {
            width = std::max(width, item->minimumSize().width());
        }
        return {width, heightForWidth(std::max(width, 1))};
    }
    QSize sizeHint() const override
    {
        const int width = threeColumnWidth;
        return {width, heightForWidth(width)};
    }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    // Cards of one row share the row's height, the tallest card's.
    QList<QLayoutItem *> shownItems() const
    {
        QList<QLayoutItem *> shown;
        for (QLayoutItem *item : m_items) {
            if (!item->isEmpty()) {
                shown.append(item);
            }
        }
        return shown;
    }

    int arrange(const QRect &rect, bool apply) const
    {
        const QList<QLayoutItem *> shown = shownItems();
        int perRow = rect.width() >= threeColumnWidth ? 3 : 1;
        if (m_leastWidth > 0) {
            perRow = std::max(1, (rect.width() + gap) / (m_leastWidth + gap));
        }
        const qreal cardWidth = (rect.width() - (perRow - 1) * gap) / qreal(perRow);
        int y = rect.y();
        for (qsizetype start = 0; start < shown.size(); start += perRow) {
            const qsizetype end = std::min<qsizetype>(start + perRow, shown.size());
            int rowHeight = 0;
            for (qsizetype index = start; index < end; ++index) {
                QLayoutItem *item = shown[index];
                rowHeight =
                    std::max(rowHeight, item->hasHeightForWidth() ? item->heightForWidth(int(cardWidth))
                                                                  : item->sizeHint().height());
            }
            if (apply) {
                for (qsizetype index = start; index < end; ++index) {
                    const int left = rect.x() + int((index - start) * (cardWidth + gap));
                    shown[index]->setGeometry(QRect(left, y, int(cardWidth), rowHeight));
                }
            }
            y += rowHeight + gap;
        }
        return shown.isEmpty() ? 0 : y - gap - rect.y();
    }

    int m_leastWidth = 0;
    QList<QLayoutItem *> m_items;
};
