#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopErrorNotice;
class DesktopLoadingSpinner;
class DesktopNotificationService;
class QStackedLayout;

// The first screen: runs the bootstrap, shows a spinner while it runs and a retry when it fails,
// and gives way to the application root once it succeeded.
class DesktopStartupApp final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopStartupApp)

public:
    using Bootstrap = std::function<QCoro::Task<DesktopNotificationService *>()>;
    // Makes the application root over the notification service.
    using RootFactory = std::function<QWidget *(DesktopNotificationService *notifications)>;

    enum class Phase
    {
        idle,
        pending,
        failed,
        succeeded
    };

    explicit DesktopStartupApp(Bootstrap bootstrap, RootFactory rootFactory = {}, QWidget *parent = nullptr);
    ~DesktopStartupApp() override;

    Phase phase() const { return m_phase; }
    bool isRunning() const { return m_running; }
    int attempts() const { return m_attempts; }
    QWidget *root() const { return m_root; }

    // The error notice's action: a new attempt unless one runs.
    void retry();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void begin();
    static QCoro::Task<void> attempt(QPointer<DesktopStartupApp> self, int number);
    void finish(int number, DesktopNotificationService *notifications);
    void fail(int number);

    Bootstrap m_bootstrap;
    RootFactory m_rootFactory;
    QStackedLayout *m_stack;
    QWidget *m_pendingPage;
    QWidget *m_failedPage;
    QWidget *m_root = nullptr;
    Phase m_phase = Phase::idle;
    bool m_running = false;
    int m_attempts = 0;
};
