#pragma once

#include "core/net/api_log.h"

#include <QtCore/QStringList>

// Switches the request log on for its lifetime, whatever the build says, and keeps the lines it
// writes; afterwards the build's own setting is back and lines go nowhere.
class ApiLogCapture final
{
public:
    ApiLogCapture()
    {
        ApiLog::setEnabledForTesting(true);
        ApiLog::setSink([this](const QString &line) { m_lines << line; });
    }
    ~ApiLogCapture() { stop(); }
    ApiLogCapture(const ApiLogCapture &) = delete;
    ApiLogCapture &operator=(const ApiLogCapture &) = delete;

    void stop()
    {
        ApiLog::setSink(nullptr);
        ApiLog::setEnabledForTesting(std::nullopt);
    }
    const QStringList &lines() const { return m_lines; }
    QString text() const { return m_lines.join(QLatin1Char('\n')); }

private:
    QStringList m_lines;
};
