#pragma once

#include <QtWidgets/QAbstractButton>

#include <functional>

class DesktopUnreadBadge;

// One clickable row of the sidebar: an icon, then (unless collapsed) its title and badge. Collapsed it
// shows the icon alone with the title as tooltip and a compact badge over the icon's corner.
class DesktopShellSidebarItem final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopShellSidebarItem)

public:
    static constexpr int rowHeight = 45;

    DesktopShellSidebarItem(const QString &iconName, const QString &title, bool collapsed, bool selected,
                            std::function<void()> onTap, bool nested = false, int badgeCount = 0,
                            QWidget *parent = nullptr);

    const QString &iconName() const { return m_iconName; }
    const QString &title() const { return m_title; }
    bool isCollapsed() const { return m_collapsed; }
    bool isSelected() const { return isChecked(); }
    bool isNested() const { return m_nested; }
    DesktopUnreadBadge *badge() const { return m_badge; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void nextCheckState() override;

private:
    void placeBadge();

    QString m_iconName;
    QString m_title;
    bool m_collapsed;
    bool m_nested;
    std::function<void()> m_onTap;
    DesktopUnreadBadge *m_badge;
};
