#pragma once

#include <QtWidgets/QWidget>

// A red count pill: nothing below 1, "99+" from 100. The accessible label is the exact count.
class DesktopUnreadBadge final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopUnreadBadge)

public:
    explicit DesktopUnreadBadge(int count = 0, bool compact = false, QWidget *parent = nullptr);

    // The pill's text, empty when nothing is drawn.
    static QString textOf(int count);

    void setCount(int count);
    int count() const { return m_count; }
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }
    QString text() const { return textOf(m_count); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    QFont badgeFont() const;

    int m_count = 0;
    bool m_compact = false;
};
