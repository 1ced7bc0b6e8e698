#pragma once

#include <QtWidgets/QWidget>

#include <functional>

// The drag grip at the right edge of a keyed header cell. A drag reports new widths, never below the
// column floor and without an upper limit; plain clicks are taken and do nothing, so they never sort.
// Assistive technology sees it as a value with increase and decrease actions of 8 pixels.
class TableColumnResizeHandle final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TableColumnResizeHandle)

public:
    static constexpr int stripWidth = 8;
    static constexpr int step = 8;
    using Callback = std::function<void(qreal width)>;

    TableColumnResizeHandle(const QString &columnKey, QWidget *parent = nullptr);

    void setColumn(const QString &title, qreal width, qreal floor, Callback onChanged);
    const QString &columnKey() const { return m_key; }
    const QString &title() const { return m_title; }
    qreal currentWidth() const { return m_width; }
    qreal floor() const { return m_floor; }
    bool isDragging() const { return m_dragging; }
    bool isHighlighted() const { return m_dragging || m_hovered; }

    // The accessibility actions: report w + 8, or w − 8 but not below the floor.
    void increase();
    void decrease();
    QString valueText() const;
    QString increasedValueText() const;
    QString decreasedValueText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void report(qreal width);

    QString m_key;
    QString m_title;
    qreal m_width = 0;
    qreal m_floor = 48;
    Callback m_onChanged;
    bool m_hovered = false;
    bool m_dragging = false;
    qreal m_startX = 0;
    qreal m_startWidth = 0;
    Callback m_captured;
};
