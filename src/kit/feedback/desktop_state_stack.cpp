/*
 * Puts one part at a time in the body's place: the body, a shared state view or a view added by
 * the caller. Each state has a key made of its kind and content; a show call returns early when
 * the key is already current, and otherwise stores it, sets up the state view where needed and
 * presents the part. Depending on the sizing, the parts live in a stacked layout or in a column
 * where all but one are hidden. The notice has no part in the key and can change in any state.
 */
#include "kit/feedback/desktop_state_stack.h"

#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/style/desktop_plain_tool_tip.h"

#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

DesktopStateStack::DesktopStateStack(QWidget *body, DesktopStateSizing sizing, QWidget *parent)
    : DesktopStateStack(body, std::nullopt, sizing, parent)
{}

DesktopStateStack::DesktopStateStack(QWidget *body, const QMargins &noticeMargins, DesktopStateSizing sizing,
                                     QWidget *parent)
    : DesktopStateStack(body, std::optional<QMargins>(noticeMargins), sizing, parent)
{}

DesktopStateStack::DesktopStateStack(QWidget *body, const std::optional<QMargins> &noticeMargins,
                                     DesktopStateSizing sizing, QWidget *parent)
    : QWidget(parent)
    , m_body(body)
    , m_bodyPlace(body)
    , m_state(new DesktopStateView)
{
    if (noticeMargins) {
        m_bodyPlace = new QWidget;
        auto *column = new QVBoxLayout(m_bodyPlace);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        m_notice = new DesktopErrorNotice;
        // The row keeps its inset while the notice is hidden, so the body does not move when one shows.
        auto *row = new QWidget;
        auto *rowLayout = new QVBoxLayout(row);
        rowLayout->setContentsMargins(*noticeMargins);
        rowLayout->addWidget(m_notice);
        m_notice->hide();
        column->addWidget(row);
        // The stretch gives the body the height that the notice row does not need.
        column->addWidget(m_body, 1);
    }
    if (sizing == DesktopStateSizing::largest) {
        m_stack = new QStackedLayout(this);
        m_stack->addWidget(m_state);
        m_stack->addWidget(m_bodyPlace);
    } else {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(m_state);
        column->addWidget(m_bodyPlace);
    }
    // Presented directly, because the key starts empty and showBody() would return without doing
    // anything.
    present(m_bodyPlace);
}

void DesktopStateStack::present(QWidget *shown)
{
    if (m_stack) {
        m_stack->setCurrentWidget(shown);
        return;
    }
    // Hidden first, so the column never holds two parts at once.
    for (QWidget *part : QList<QWidget *>{m_state, m_bodyPlace} + m_views) {
        if (part != shown) {
            part->hide();
        }
    }
    shown->show();
}

void DesktopStateStack::addView(QWidget *view)
{
    m_views.append(view);
    if (m_stack) {
        m_stack->addWidget(view);
    } else {
        // A stacked layout hides the pages that are not current by itself; in the column a new
        // view would appear beside the part being shown.
        view->hide();
        layout()->addWidget(view);
    }
}

void DesktopStateStack::showView(QWidget *view)
{
    // The address tells views apart, since they carry no text for the key.
    const QString key = QStringLiteral("view:") + QString::number(quintptr(view), 16);
    // A view that was not added first is ignored, and the current state stays.
    if (m_key == key || !m_views.contains(view)) {
        return;
    }
    m_key = key;
    present(view);
}

void DesktopStateStack::showBody()
{
    if (m_key.isEmpty()) {
        return;
    }
    m_key.clear();
    present(m_bodyPlace);
}

void DesktopStateStack::showLoading(const QString &text)
{
    const QString key = QStringLiteral("loading:") + text;
    if (m_key == key) {
        return;
    }
    m_key = key;
    m_state->setTone(DesktopStateTone::Neutral);
    // Drops the retry of an earlier failure together with whatever its function holds.
    m_state->setOnRetry({});
    m_state->setMessage(text);
    m_state->setLoading(true);
    present(m_state);
}

void DesktopStateStack::showFailure(const QString &message, std::function<void()> retry)
{
    const QString key = QStringLiteral("error:") + message;
    // Only the message is compared, so repeating a failure with the same message keeps the retry
    // given the first time.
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

void DesktopStateStack::showMessage(const QString &message, const QString &iconName)
{
    // The icon is part of the key, so the same text under another icon is a new state. The line
    // break keeps the two apart: icon "a" with "bc" and icon "ab" with "c" get different keys.
    const QString key = QStringLiteral("message:") + iconName + QLatin1Char('\n') + message;
    if (m_key == key) {
        return;
    }
    m_key = key;
    m_state->setLoading(false);
    m_state->setTone(DesktopStateTone::Neutral);
    m_state->setOnRetry({});
    m_state->setIconName(iconName);
    m_state->setMessage(message);
    present(m_state);
}

void DesktopStateStack::setNotice(const std::optional<QString> &message, std::function<void()> retry,
                                  const QString &detail)
{
    if (!m_notice) {
        return;
    }
    if (!message) {
        m_notice->hide();
        return;
    }
    m_notice->setMessage(*message);
    setDesktopPlainToolTip(m_notice, detail);
    // Passed on even when empty, which hides the button that an earlier message may have shown.
    m_notice->setOnRetry(std::move(retry));
    m_notice->show();
}
