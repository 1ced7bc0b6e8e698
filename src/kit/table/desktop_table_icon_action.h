#pragma once

#include <QtWidgets/QWidget>

#include <functional>

// The compact icon button of row-action cells built from widgets (editable and detail tables); data
// table rows paint the same look through DesktopTableCell::actionList.
class DesktopTableIconAction final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopTableIconAction)

public:
    DesktopTableIconAction(const QString &tooltip, const QString &iconName,
                           std::function<void()> onPressed = {}, QWidget *parent = nullptr);

    void setOnPressed(std::function<void()> onPressed);
    const QString &tooltipText() const { return m_tooltip; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void activate();

    QString m_tooltip;
    QString m_icon;
    std::function<void()> m_onPressed;
    bool m_hovered = false;
};
