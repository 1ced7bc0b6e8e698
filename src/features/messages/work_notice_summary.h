#pragma once

#include "core/json.h"

#include <QtCore/QString>

// The unread state of the user's notices; the empty summary is 0 unread and no last notice.
struct WorkNoticeSummary
{
    qint64 unreadCount = 0;
    QString lastNoticeId;

    static WorkNoticeSummary fromJson(const Json &map);

    friend bool operator==(const WorkNoticeSummary &, const WorkNoticeSummary &) = default;
};
