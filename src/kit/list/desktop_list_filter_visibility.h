#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

class DesktopFindShortcut;
class DesktopListToolButton;
class DesktopListWorkspace;
class DesktopWorkspaceContextController;
class QWidget;

// Whether a list page shows its filter region: the search tool button that toggles it, Ctrl+F that
// shows it and focuses the keyword filter, and the "showFilters" entry of the page context ("false"
// while hidden), so a rebuilt page shows or hides its filters as before. Filter values are kept.
class DesktopListFilterVisibility final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopListFilterVisibility)

public:
    static constexpr QLatin1String contextKey{"showFilters"};

    // Restores the choice from the context and applies it to the workspace.
    DesktopListFilterVisibility(DesktopListWorkspace *workspace, DesktopWorkspaceContextController *context,
                                QObject *parent = nullptr);

    bool isShown() const { return m_shown; }
    void setShown(bool shown);
    void toggle();
    // The search tool button; the caller places it (first in the tool bar's trailing group).
    DesktopListToolButton *toggleButton();
    // Tooltips of the button while shown and while hidden ("隐藏搜索" and "显示搜索" unless changed).
    void setToggleTooltips(const QString &whileShown, const QString &whileHidden);
    // Shows the filters and moves the focus into the keyword field (a text filter, a text input or any
    // focusable widget), now and again after the frame once the region is laid out.
    void find(QWidget *keywordField);
    // Wraps the page so Ctrl+F runs find with the field the callback gives.
    DesktopFindShortcut *wrapWithFindShortcut(QWidget *page, std::function<QWidget *()> keywordField);

signals:
    void shownChanged(bool shown);

private:
    void refreshButton();

    QPointer<DesktopListWorkspace> m_workspace;
    QPointer<DesktopWorkspaceContextController> m_context;
    QPointer<DesktopListToolButton> m_button;
    QString m_shownTooltip;
    QString m_hiddenTooltip;
    bool m_shown = true;
};
