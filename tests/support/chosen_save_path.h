#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <optional>

// What a save dialog stand-in answers at once: the chosen path, or nothing when cancelled.
inline QCoro::Task<std::optional<QString>> chosenPath(std::optional<QString> path)
{
    co_return path;
}
