#pragma once

#include <QtWidgets/QAbstractButton>

#include <functional>

class QVariantAnimation;

// An on/off switch that shows the value its owner passes; a click reports the opposite value and
// changes nothing by itself. Without an action it is drawn at 60 % opacity and ignores input.
class DesktopSwitch final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSwitch)

public:
    DesktopSwitch(const QString &label, bool value, QWidget *parent = nullptr);

    void setValue(bool value);
    bool value() const { return m_value; }
    void setOnChanged(std::function<void(bool)> action);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_value;
    qreal m_position;
    std::function<void(bool)> m_action;
    QVariantAnimation *m_animation;
};
