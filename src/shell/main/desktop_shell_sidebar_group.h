#pragma once

#include <QtWidgets/QAbstractButton>

#include <functional>

class DesktopUnreadBadge;

// A section header of the expanded sidebar: icon, title, an optional badge and a chevron turned a
// quarter while the section is expanded.
class DesktopShellSidebarGroup final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopShellSidebarGroup)

public:
    DesktopShellSidebarGroup(const QString &iconName, const QString &title, bool expanded,
                             std::function<void()> onTap, int badgeCount = 0, QWidget *parent = nullptr);

    const QString &title() const { return m_title; }
    bool isExpanded() const { return m_expanded; }
    DesktopUnreadBadge *badge() const { return m_badge; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_iconName;
    QString m_title;
    bool m_expanded;
    std::function<void()> m_onTap;
    DesktopUnreadBadge *m_badge;
};
