#pragma once

#include <QtWidgets/QAbstractButton>

#include <functional>

// The round outlined icon button of a list tool bar (search, refresh, export, column settings):
// exactly 32 by 32 with a 16-pixel icon; its tooltip is its accessible label and stays available
// while it is disabled (without an action).
class DesktopListToolButton final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopListToolButton)

public:
    DesktopListToolButton(const QString &tooltip, const QString &iconName,
                          std::function<void()> onPressed = {}, QWidget *parent = nullptr);

    void setOnPressed(std::function<void()> onPressed);
    bool hasAction() const { return bool(m_onPressed); }
    void setTooltipText(const QString &tooltip);
    const QString &tooltipText() const { return m_tooltip; }
    void setIconName(const QString &name);
    const QString &iconName() const { return m_icon; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_tooltip;
    QString m_icon;
    std::function<void()> m_onPressed;
};
