/*
 * Arranges two groups of controls, each wrapping in a flow layout of its own, through an outer
 * layout that sets them side by side or stacks them. `setLeading` and `setTrailing` both go
 * through `fill`, which exchanges the controls and leaves the group widget in place. Since the
 * groups wrap, the height depends on the width, and the bar takes it from the outer layout.
 */
#include "kit/list/desktop_list_toolbar.h"

#include "kit/layout/desktop_flow_layout.h"
#include "kit/list/desktop_halves_layout.h"

// The flow layouts are created on the group widgets, so the groups must stay declared before them.
DesktopListToolbar::DesktopListToolbar(const QList<QWidget *> &leading, const QList<QWidget *> &trailing,
                                       QWidget *parent)
    : QWidget(parent)
    , m_leadingGroup(new QWidget(this))
    , m_trailingGroup(new QWidget(this))
    , m_leadingFlow(new DesktopFlowLayout(m_leadingGroup, gap, gap))
    , m_trailingFlow(new DesktopFlowLayout(m_trailingGroup, gap, gap))
    , m_layout(new DesktopHalvesLayout(this))
{
    setObjectName(QStringLiteral("desktop-list-toolbar"));
    m_leadingGroup->setObjectName(QStringLiteral("desktop-list-toolbar-leading"));
    m_trailingGroup->setObjectName(QStringLiteral("desktop-list-toolbar-trailing"));
    m_leadingFlow->setContentsMargins(0, 0, 0, 0);
    m_trailingFlow->setContentsMargins(0, 0, 0, 0);
    m_trailingFlow->setLineAlignment(Qt::AlignRight);
    m_layout->setBreakpoint(breakpoint);
    m_layout->setRowGap(gap);
    m_layout->setColumnGap(gap);
    m_layout->setRowMode(DesktopHalvesLayout::RowMode::Halves);
    m_layout->setRowAlignment(Qt::AlignTop);
    m_layout->setLeading(m_leadingGroup);
    m_layout->setTrailing(m_trailingGroup);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setLeading(leading);
    setTrailing(trailing);
}

// Neither list may hold nullptr. `current` keeps plain pointers, so a listed control must not be
// deleted elsewhere before the next call.
void DesktopListToolbar::fill(QWidget *group, DesktopFlowLayout *flow, QList<QWidget *> &current,
                              const QList<QWidget *> &controls)
{
    // Kept controls leave the flow too, so adding them again follows the new order: from A, B to
    // C, B both leave, A is deleted, then C and B are added.
    for (QWidget *control : std::as_const(current)) {
        flow->removeWidget(control);
        if (!controls.contains(control)) {
            // Deletion waits for the event loop, which lets a control be replaced from its own
            // signal; hidden at once, it does not linger on screen until then.
            control->hide();
            control->deleteLater();
        }
    }
    current = controls;
    for (QWidget *control : controls) {
        flow->addWidget(control);
        // Called explicitly so that a control handed over hidden appears as well.
        control->show();
    }
    // An empty group takes no place: no gap and no empty row in the column layout.
    group->setVisible(!controls.isEmpty());
}

void DesktopListToolbar::setLeading(const QList<QWidget *> &controls)
{
    fill(m_leadingGroup, m_leadingFlow, m_leading, controls);
}

void DesktopListToolbar::setTrailing(const QList<QWidget *> &controls)
{
    fill(m_trailingGroup, m_trailingFlow, m_trailing, controls);
}

bool DesktopListToolbar::isOneRow() const
{
    // Judged by the present width, so the answer can change with a resize.
    return m_layout->isRow(width());
}

bool DesktopListToolbar::hasHeightForWidth() const
{
    return true;
}

int DesktopListToolbar::heightForWidth(int width) const
{
    return m_layout->heightForWidth(width);
}
