#include "kit/feedback/desktop_state_stack.h"

#include "kit/feedback/desktop_state_view.h"

#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

DesktopStateStack::DesktopStateStack(QWidget *body, DesktopStateSizing sizing, QWidget *parent)
    : QWidget(parent)
    , m_body(body)
    , m_state(new DesktopStateView)
{
    if (sizing == DesktopStateSizing::largest) {
        m_stack = new QStackedLayout(this);
        m_stack->addWidget(m_state);
        m_stack->addWidget(m_body);
    } else {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(m_state);
        column->addWidget(m_body);
    }
    present(m_body);
}

void DesktopStateStack::present(QWidget *shown)
{
    if (m_stack) {
        m_stack->setCurrentWidget(shown);
        return;
    }
    // Hidden first, so the column never holds both at once.
    (shown == m_body ? static_cast<QWidget *>(m_state) : m_body)->hide();
    shown->show();
}

void DesktopStateStack::showBody()
{
    if (m_key.isEmpty()) {
        return;
    }
    m_key.clear();
    present(m_body);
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
    present(m_state);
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
    present(m_state);
}
