/*
 * Holds one shown flag and pushes it to the workspace's filter region, the page context's entry
 * and the toggle button's tooltip. The constructor reads the entry back before any button exists;
 * the button is built on first request and takes its tooltip from the flag then. The button, the
 * find shortcut and outside callers all change the flag through setShown. Workspace, context and
 * button are weak pointers, tested for null before use.
 */
#include "kit/list/desktop_list_filter_visibility.h"

#include "core/workspace/desktop_workspace_context_controller.h"
#include "kit/dialogs/desktop_shortcut_scope.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/list/desktop_list_tool_button.h"
#include "kit/list/desktop_list_workspace.h"

#include <QtCore/QTimer>

namespace {

// A text filter and a text input wrap an inner editor that takes the focus; any other widget, null
// included, comes back as it is.
QWidget *focusTarget(QWidget *field)
{
    if (auto *filter = qobject_cast<DesktopTextFilter *>(field)) {
        return filter->input()->editor();
    }
    if (auto *input = qobject_cast<DesktopTextInput *>(field)) {
        return input->editor();
    }
    return field;
}

} // namespace

DesktopListFilterVisibility::DesktopListFilterVisibility(DesktopListWorkspace *workspace,
                                                         DesktopWorkspaceContextController *context,
                                                         QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_context(context)
    , m_shownTooltip(QStringLiteral("隐藏搜索"))
    , m_hiddenTooltip(QStringLiteral("显示搜索"))
{
    if (context) {
        // Only the exact text "false" hides the filters, so a missing entry leaves them shown.
        m_shown = context->snapshot().filters().value(contextKey) != QLatin1String("false");
    }
    if (workspace) {
        workspace->setFiltersShown(m_shown);
    }
}

void DesktopListFilterVisibility::setShown(bool shown)
{
    // Compared before m_shown is overwritten. A call with the same value still reapplies it
    // everywhere but emits no signal.
    const bool changed = shown != m_shown;
    m_shown = shown;
    if (m_workspace) {
        m_workspace->setFiltersShown(shown);
    }
    if (m_context) {
        // An empty value removes the entry: shown is the default.
        m_context->setFilter(contextKey, shown ? QString() : QStringLiteral("false"));
    }
    refreshButton();
    if (changed) {
        emit shownChanged(shown);
    }
}

void DesktopListFilterVisibility::toggle()
{
    setShown(!m_shown);
}

DesktopListToolButton *DesktopListFilterVisibility::toggleButton()
{
    // The weak pointer turns null when the button is destroyed, so a later call builds a new one.
    if (!m_button) {
        m_button = new DesktopListToolButton(QString(), QStringLiteral("search"), [this] { toggle(); });
        m_button->setObjectName(QStringLiteral("desktop-list-filter-toggle"));
        refreshButton();
    }
    return m_button;
}

void DesktopListFilterVisibility::setToggleTooltips(const QString &whileShown, const QString &whileHidden)
{
    m_shownTooltip = whileShown;
    m_hiddenTooltip = whileHidden;
    refreshButton();
}

void DesktopListFilterVisibility::refreshButton()
{
    if (m_button) {
        m_button->setTooltipText(m_shown ? m_shownTooltip : m_hiddenTooltip);
    }
}

void DesktopListFilterVisibility::find(QWidget *keywordField)
{
    if (!m_shown) {
        setShown(true);
    }
    QPointer<QWidget> target(focusTarget(keywordField));
    if (!target) {
        return;
    }
    if (target->isVisible()) {
        target->setFocus(Qt::ShortcutFocusReason);
    }
    // By the time this runs the field may be gone or hidden again, hence the second test; the
    // timer is dropped if this object dies first.
    QTimer::singleShot(0, this, [target] {
        if (target && target->isVisible()) {
            target->setFocus(Qt::ShortcutFocusReason);
        }
    });
}

DesktopFindShortcut *
DesktopListFilterVisibility::wrapWithFindShortcut(QWidget *page, std::function<QWidget *()> keywordField)
{
    // The callback is asked at each key press, so the page may replace its keyword field; without
    // a callback the filters are shown and no focus moves.
    return new DesktopFindShortcut(page,
                                   [this, keywordField] { find(keywordField ? keywordField() : nullptr); });
}
