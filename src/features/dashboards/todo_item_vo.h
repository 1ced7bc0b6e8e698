#pragma once

#include "core/json.h"

#include <QtCore/QString>

#include <optional>

// A personal to-do of the signed-in user on a calendar day.
struct TodoItemVo
{
    QString id;
    QString title;
    std::optional<QString> content;
    QString status = QStringLiteral("pending");

    bool isDone() const { return status == QLatin1String("done"); }

    // "todoId", "todoTitle", "todoContent" and "todoStatus" first, else the plain keys; without
    // either the status is "pending". Other keys are ignored.
    static TodoItemVo fromJson(const Json &map);

    friend bool operator==(const TodoItemVo &, const TodoItemVo &) = default;
};
