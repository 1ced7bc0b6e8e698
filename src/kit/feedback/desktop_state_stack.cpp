#include "kit/feedback/desktop_state_stack.h"

#include "kit/feedback/desktop_state_view.h"

#include <QtWidgets/QStackedLayout>

DesktopStateStack::DesktopStateStack(QWidget *body, QWidget *parent)
    : QWidget(parent)
    , m_body(body)
    , m_state(new DesktopStateView)
    , m_stack(new QStackedLayout(this))
{
    m_stack->addWidget(m_state);
    m_stack->addWidget(m_body);
    m_stack->setCurrentWidget(m_body);
}

void DesktopStateStack::showBody()
{
    if (m_key.isEmpty()) {
        return;
    }
    m_key.clear();
    m_stack->setCurrentWidget(m_body);
}

void DesktopStateStack::showLoading(const QString &text)
{
    const QString key = QStringLiteral("loading:") + text;
    if (m_key == key) {
        return;
    }
    m_key = key;
    m_state->setTone(DesktopStateTone::Neutral);
    m_state->setOnRetry({});
    m_state->setMessage(text);
    m_state->setLoading(true);
    m_stack->setCurrentWidget(m_state);
}

void DesktopStateStack::showFailure(const QString &message, std::function<void()> retry)
{
    const QString key = QStringLiteral("error:") + message;
    if (m_key == key) {
        return;
    }
    m_key = key;
    // The state view rebuilds on every setter, its retry button included: only a new state reaches it.
    m_state->setLoading(false);
    m_state->setTone(DesktopStateTone::Error);
    m_state->setMessage(message);
    m_state->setOnRetry(std::move(retry));
    m_stack->setCurrentWidget(m_state);
}
