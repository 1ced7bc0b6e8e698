#pragma once

#include "shell/navigation/desktop_workspace_controller.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

class DesktopIconButton;
class QHBoxLayout;
class QMenu;
class QPropertyAnimation;
class QScrollArea;

// The strip's view of one tab.
struct DesktopWorkspaceTab
{
    QString id;
    QString title;
    bool selected = false;
    bool closable = false;
    bool dirty = false;
};

// One tab of the strip: its title, a dot while it holds unsaved changes and a close button.
class DesktopWorkspaceTabItem final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkspaceTabItem)

public:
    DesktopWorkspaceTabItem(const DesktopWorkspaceTab &tab, std::function<void()> onSelect,
                            std::function<void()> onClose, std::function<void(const QPoint &)> onMenu,
                            QWidget *parent = nullptr);

    const DesktopWorkspaceTab &tab() const { return m_tab; }
    QWidget *dirtyMark() const { return m_dirty; }
    DesktopIconButton *closeButton() const { return m_close; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void nextCheckState() override;

private:
    DesktopWorkspaceTab m_tab;
    std::function<void(const QPoint &)> m_onMenu;
    QWidget *m_dirty;
    DesktopIconButton *m_close = nullptr;
};

// The strip of workspace tabs: the workbench first, then every open tab, with a close menu per tab.
class DesktopWorkspaceTabs final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkspaceTabs)

public:
    struct Actions
    {
        std::function<void(const QString &id)> onSelect;
        std::function<void(const QString &id)> onClose;
        std::function<void(const QString &id, DesktopWorkspaceCloseCommand command)> onCloseCommand;
    };

    static constexpr int barHeight = 34;

    explicit DesktopWorkspaceTabs(Actions actions, QWidget *parent = nullptr);

    void setTabs(const QList<DesktopWorkspaceTab> &tabs);
    const QList<DesktopWorkspaceTab> &tabs() const { return m_tabs; }
    DesktopWorkspaceTabItem *itemFor(const QString &id) const;
    QScrollArea *scrollArea() const { return m_scroll; }
    // Shown while the tabs are wider than the strip: each moves the tabs by part of the strip's width.
    DesktopIconButton *scrollBackButton() const { return m_back; }
    DesktopIconButton *scrollForwardButton() const { return m_forward; }

    // Which of "关闭当前", "关闭其他", "关闭左侧", "关闭右侧" the tab's menu enables.
    static QList<bool> closeMenuEnablement(const QList<DesktopWorkspaceTab> &tabs, const QString &id);
    static QStringList closeMenuTitles();
    // The close menu of a closable tab (none for the workbench); the strip keeps one menu at a time.
    QMenu *closeMenuFor(const QString &id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void scrollBy(int delta);
    void refreshArrows();
    void openMenu(const QString &id, const QPoint &globalPosition);
    // Moves the strip as little as needs be for the active tab to stand whole between the arrows:
    // gliding there after the user's own change, at once after a change of the strip's width.
    void revealSelected(bool glide);
    int revealedValue(int from) const;

    Actions m_actions;
    QList<DesktopWorkspaceTab> m_tabs;
    QScrollArea *m_scroll;
    QWidget *m_row;
    QHBoxLayout *m_rowLayout;
    DesktopIconButton *m_back;
    DesktopIconButton *m_forward;
    QHash<QString, QPointer<DesktopWorkspaceTabItem>> m_items;
    QPointer<QMenu> m_menu;
    QPointer<QPropertyAnimation> m_glide;
    bool m_built = false;
};
