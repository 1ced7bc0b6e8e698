#pragma once

#include <QtCore/QStringList>

// The user's command-line arguments, as the runner handed them to the application's start (the Qt
// application itself is given the program name only, so QCoreApplication::arguments() holds none).
class LaunchArguments final
{
public:
    LaunchArguments() = delete;

    static void set(const QStringList &arguments);
    static QStringList list();
};
