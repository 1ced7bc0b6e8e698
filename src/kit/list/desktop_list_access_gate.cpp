/*
 * Puts a neutral state view and the page into one stacked layout and switches which of them is
 * current. The current widget is itself the record of open or closed, so no separate flag has to
 * be kept in step.
 */
#include "kit/list/desktop_list_access_gate.h"

#include "kit/feedback/desktop_state_view.h"

#include <QtWidgets/QStackedLayout>

DesktopListAccessGate::DesktopListAccessGate(QWidget *page, const QString &objectName, const QString &message,
                                             QWidget *parent)
    : QWidget(parent)
    , m_page(page)
    , m_closed(new DesktopStateView)
    , m_stack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("desktop-list-access-gate"));
    m_closed->setObjectName(objectName);
    m_closed->setMessage(message);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_closed);
    // Adding the page to the stack makes it a child of the gate, which then deletes it.
    m_stack->addWidget(m_page);
    // Closed until the page says otherwise: nothing of a list the user may not read shows meanwhile.
    m_stack->setCurrentWidget(m_closed);
}

void DesktopListAccessGate::setOpen(bool open)
{
    m_stack->setCurrentWidget(open ? m_page : static_cast<QWidget *>(m_closed));
}

bool DesktopListAccessGate::isOpen() const
{
    return m_stack->currentWidget() == m_page;
}
