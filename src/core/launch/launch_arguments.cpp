/*
 * Holds one process-wide list in a function-local static, empty until set() replaces it.
 */
#include "core/launch/launch_arguments.h"

namespace {
QStringList &stored()
{
    static QStringList arguments;
    return arguments;
}
} // namespace

void LaunchArguments::set(const QStringList &arguments)
{
    stored() = arguments;
}

QStringList LaunchArguments::list()
{
    return stored();
}
