/*
 * Runs an asynchronous start-up step behind a stack of pages and swaps in the application root
 * when it succeeds. The first show event starts attempt 1; each attempt ends in finish or fail,
 * and the failed page's retry starts the next one. m_phase, m_running and the attempt number are
 * shared by these steps and decide whether a new attempt may start and whether a result still
 * counts.
 */
#include "shell/app/desktop_startup_app.h"

#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_loading_spinner.h"
#include "shell/app/desktop_app.h"

#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

const QString pendingLabel = QStringLiteral("正在恢复登录状态");
const QString failedMessage = QStringLiteral("启动失败，暂时无法恢复本地登录状态，请重试");

} // namespace

DesktopStartupApp::DesktopStartupApp(Bootstrap bootstrap, RootFactory rootFactory, QWidget *parent)
    : QWidget(parent)
    , m_bootstrap(std::move(bootstrap))
    , m_rootFactory(std::move(rootFactory))
    , m_stack(new QStackedLayout(this))
    , m_pendingPage(new QWidget)
    , m_failedPage(new QWidget)
{
    setObjectName(QStringLiteral("desktop-startup-app"));
    setAutoFillBackground(true);
    // An empty factory falls back to the real application root.
    if (!m_rootFactory) {
        m_rootFactory = [](DesktopNotificationService *notifications) -> QWidget * {
            return new DesktopApp(notifications);
        };
    }

    m_pendingPage->setObjectName(QStringLiteral("desktop-startup-pending"));
    auto *pendingLayout = new QVBoxLayout(m_pendingPage);
    auto *spinner = new DesktopLoadingSpinner(pendingLabel, true);
    pendingLayout->addStretch(1);
    pendingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    pendingLayout->addStretch(1);

    m_failedPage->setObjectName(QStringLiteral("desktop-startup-failed"));
    auto *failedLayout = new QVBoxLayout(m_failedPage);
    failedLayout->setContentsMargins(24, 24, 24, 24);
    auto *notice = new DesktopErrorNotice(failedMessage);
    notice->setOnRetry([this] { retry(); });
    failedLayout->addStretch(1);
    failedLayout->addWidget(notice);
    failedLayout->addStretch(1);

    m_stack->addWidget(m_pendingPage);
    m_stack->addWidget(m_failedPage);
    m_stack->setCurrentWidget(m_pendingPage);
}

DesktopStartupApp::~DesktopStartupApp() = default;

// Show events also come when a hidden window returns; only the first finds the phase idle, so
// start-up is not repeated.
void DesktopStartupApp::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_phase == Phase::idle) {
        begin();
    }
}

void DesktopStartupApp::retry()
{
    if (m_running || m_phase == Phase::succeeded) {
        return;
    }
    begin();
}

// The state is set before attempt() is called because a QCoro task starts running at once: a
// bootstrap that finishes without suspending reaches finish or fail before this method returns.
void DesktopStartupApp::begin()
{
    m_running = true;
    m_phase = Phase::pending;
    m_stack->setCurrentWidget(m_pendingPage);
    ++m_attempts;
    attempt(QPointer(this), m_attempts);
}

QCoro::Task<void> DesktopStartupApp::attempt(QPointer<DesktopStartupApp> self, int number)
{
    DesktopNotificationService *notifications = nullptr;
    bool failed = false;
    try {
        // The local copy keeps the function and its captures alive in the coroutine's frame if the
        // widget is deleted during the wait.
        Bootstrap bootstrap = self->m_bootstrap;
        notifications = co_await bootstrap();
    } catch (...) {
        // The screen shows only that start-up failed, never the cause.
        failed = true;
    }
    if (!self) {
        co_return;
    }
    if (failed) {
        self->fail(number);
    } else {
        self->finish(number, notifications);
    }
}

void DesktopStartupApp::finish(int number, DesktopNotificationService *notifications)
{
    // A result counts only for the latest attempt: number 1 is ignored once m_attempts is 2.
    if (number != m_attempts) {
        return;
    }
    m_running = false;
    m_phase = Phase::succeeded;
    m_root = m_rootFactory(notifications);
    // Adding the root to the layout makes it a child of this widget, which then owns it.
    m_stack->addWidget(m_root);
    m_stack->setCurrentWidget(m_root);
    // Nothing leads back to the start-up pages.
    m_stack->removeWidget(m_pendingPage);
    m_stack->removeWidget(m_failedPage);
    // Leaving the layout does not delete the pages. Deletion is deferred because this can run
    // inside the failed page's own retry handler.
    m_pendingPage->deleteLater();
    m_failedPage->deleteLater();
    m_pendingPage = nullptr;
    m_failedPage = nullptr;
}

void DesktopStartupApp::fail(int number)
{
    if (number != m_attempts) {
        return;
    }
    m_running = false;
    m_phase = Phase::failed;
    m_stack->setCurrentWidget(m_failedPage);
}
