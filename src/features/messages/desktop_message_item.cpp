#include "features/messages/desktop_message_item.h"

DesktopMessageItem DesktopMessageItem::fromRoot(const WorkNoticeItem &notice)
{
    DesktopMessageItem item;
    item.notice = notice;
    item.id = notice.noticeId;
    item.title = notice.title.isEmpty() ? notice.businessTitle : notice.title;
    item.summary = notice.summaryText();
    item.typeLabel = notice.typeLabel();
    item.statusText = notice.statusText;
    return item;
}
