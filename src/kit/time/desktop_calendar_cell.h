#pragma once

#include <QtWidgets/QAbstractButton>

// One day, month or year of a calendar panel. It never takes the focus: the panel holds it and draws
// the keyboard cursor as a ring on the cell.
class DesktopCalendarCell final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopCalendarCell)

public:
    enum class Shape
    {
        Circle,
        Box
    };

    struct Look
    {
        bool muted = false;     // a day of a neighbouring month
        bool filled = false;    // the chosen value: accent fill, white text
        bool bold = false;      // today
        bool accent = false;    // today inside the displayed month
        bool ring = false;      // the keyboard cursor (circle) or the framed period (box)
        bool band = false;      // inside a chosen range
        bool bandStart = false; // the band begins at this cell
        bool bandEnd = false;   // the band ends at this cell
    };

    DesktopCalendarCell(Shape shape, QWidget *parent = nullptr);

    void setLook(const Look &look);
    const Look &look() const { return m_look; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Shape m_shape;
    Look m_look;
};
