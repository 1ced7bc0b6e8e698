/*
 * Supplies timers through a replaceable factory and wraps QTimer when none is set. The factory is
 * consulted at each create(), so replacing it leaves existing timers as they are.
 */
#include "core/time/app_timer.h"

#include <QtCore/QTimer>

namespace {

class QtAppTimer final : public AppTimer
{
public:
    void start(std::chrono::milliseconds interval, bool repeating, std::function<void()> fire) override
    {
        m_timer.stop();
        // Each start() adds a connection; without dropping the previous one, a restarted timer
        // would run the old callback as well as the new.
        QObject::disconnect(m_connection);
        m_timer.setSingleShot(!repeating);
        m_timer.setInterval(interval);
        m_connection = QObject::connect(&m_timer, &QTimer::timeout, [fire = std::move(fire)] { fire(); });
        m_timer.start();
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    QMetaObject::Connection m_connection;
};

AppTimers::Factory &factory()
{
    static AppTimers::Factory current;
    return current;
}

} // namespace

std::unique_ptr<AppTimer> AppTimers::create()
{
    if (const Factory &custom = factory()) {
        return custom();
    }
    return std::make_unique<QtAppTimer>();
}

void AppTimers::setFactory(Factory replacement)
{
    factory() = std::move(replacement);
}
