#pragma once

#include "features/messages/work_notice_item.h"

#include <QtCore/QList>

// The notices of one page in the service's order, and how many match in all.
struct WorkNoticePageResult
{
    QList<WorkNoticeItem> items;
    qint64 total = 0;

    friend bool operator==(const WorkNoticePageResult &, const WorkNoticePageResult &) = default;
};
