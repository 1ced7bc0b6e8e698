/*
 * Reads the summary leniently, so an unreadable count becomes 0 and a null id the empty text
 * instead of an error.
 */
#include "features/messages/work_notice_summary.h"

#include "core/json_fields.h"
#include "features/messages/work_notice_reading.h"

WorkNoticeSummary WorkNoticeSummary::fromJson(const Json &map)
{
    return {WorkNoticeReading::integer(JsonFields::member(map, "unreadCount")),
            WorkNoticeReading::text(JsonFields::member(map, "lastNoticeId"))};
}
