#pragma once

#include <QtWidgets/QAbstractButton>

class QPainter;

// The 16-pixel checkbox of table rows, the page checkbox and the column settings entries.
class DesktopTableCheckBox final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopTableCheckBox)

public:
    static constexpr int boxSize = 16;

    explicit DesktopTableCheckBox(QWidget *parent = nullptr);

    void setCheckState(Qt::CheckState state);
    Qt::CheckState checkState() const { return m_state; }

    // Paints a box of boxSize centred in the rectangle.
    static void paintBox(QPainter &painter, const QRect &area, Qt::CheckState state, bool enabled,
                         bool hovered);
    // The box of boxSize centred in the rectangle.
    static QRect boxIn(const QRect &area);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void nextCheckState() override;

private:
    Qt::CheckState m_state = Qt::Unchecked;
};
