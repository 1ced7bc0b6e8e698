#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// The filter of a task list read. The applicant text is never sent: it is turned into user ids.
struct TodoFilter
{
    QString applicant;
    QString nodeName;
    QString flowName;
    QString keyword;
    // A day followed by " 00:00:00".
    QString beginTime;
    // A day followed by " 23:59:59".
    QString endTime;
    QStringList createByIds;

    TodoFilter copyWith(QStringList ids) const
    {
        TodoFilter copy = *this;
        copy.createByIds = std::move(ids);
        return copy;
    }

    friend bool operator==(const TodoFilter &, const TodoFilter &) = default;
};
