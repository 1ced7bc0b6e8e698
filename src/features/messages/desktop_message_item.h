#pragma once

#include "features/messages/work_notice_item.h"

#include <QtCore/QString>

// A notice reduced to what the list and the shell's announcements show of it.
struct DesktopMessageItem
{
    WorkNoticeItem notice;
    QString id;
    // The title, or the business title when the title is empty.
    QString title;
    QString summary;
    QString typeLabel;
    QString statusText;

    static DesktopMessageItem fromRoot(const WorkNoticeItem &notice);
};
