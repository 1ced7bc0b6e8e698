/*
 * Reads a notice's target parameters from an object or from JSON text, and merges a newer set over
 * an older one. fromValue settles the form and hands an object to fromJson, which turns blank
 * values into none; mergePatch relies on that to tell what a patch carries.
 */
#include "features/messages/work_notice_target_params.h"

#include "core/json_fields.h"
#include "features/messages/work_notice_reading.h"

namespace {

std::optional<QString> clean(const Json &map, const char *key)
{
    return WorkNoticeReading::cleanText(JsonFields::member(map, key));
}

// Presence alone decides, so a first value that holds an empty text would still win.
std::optional<QString> eitherOf(const std::optional<QString> &first, const std::optional<QString> &second)
{
    return first ? first : second;
}

} // namespace

WorkNoticeTargetParams WorkNoticeTargetParams::fromJson(const Json &map)
{
    WorkNoticeTargetParams params;
    params.noticeId = WorkNoticeReading::text(JsonFields::member(map, "noticeId"));
    params.messageId = clean(map, "messageId");
    params.menuKey = clean(map, "menuKey");
    params.memberId = clean(map, "memberId");
    params.type = clean(map, "type");
    // Both workflow ids must be read before taskId and instanceId, which fall back on them.
    params.workflowTaskId = clean(map, "workflowTaskId");
    params.workflowInstanceId = clean(map, "workflowInstanceId");
    params.taskId = eitherOf(clean(map, "taskId"), params.workflowTaskId);
    params.instanceId = eitherOf(clean(map, "instanceId"), params.workflowInstanceId);
    params.sourceId = clean(map, "sourceId");
    params.businessId = clean(map, "businessId");
    params.businessKey = clean(map, "businessKey");
    params.flowCode = clean(map, "flowCode");
    params.formPath = clean(map, "formPath");
    params.route = clean(map, "route");
    params.module = clean(map, "module");
    return params;
}

std::optional<WorkNoticeTargetParams> WorkNoticeTargetParams::fromValue(const Json &value)
{
    if (value.is_object()) {
        return fromJson(value);
    }
    if (!value.is_string()) {
        return std::nullopt;
    }
    // The detour through QString serves only to trim the text before it is parsed.
    const std::string text = JsonText::toStd(JsonText::toQString(value.get<std::string>()).trimmed());
    if (text.empty()) {
        return std::nullopt;
    }
    const std::optional<Json> decoded = JsonText::tryParse(text);
    // Valid JSON that is not an object, such as "[1]" or "5", is refused as well.
    if (!decoded || !decoded->is_object()) {
        return std::nullopt;
    }
    return fromJson(*decoded);
}

WorkNoticeTargetParams WorkNoticeTargetParams::mergePatch(const WorkNoticeTargetParams &patch) const
{
    // Starts blank and not as a copy, so a parameter added to the struct is lost in merges until
    // it gets a line here.
    WorkNoticeTargetParams merged;
    merged.noticeId = patch.noticeId.isEmpty() ? noticeId : patch.noticeId;
    merged.messageId = eitherOf(patch.messageId, messageId);
    merged.menuKey = eitherOf(patch.menuKey, menuKey);
    merged.memberId = eitherOf(patch.memberId, memberId);
    merged.type = eitherOf(patch.type, type);
    // The fallback in fromJson carries over: own taskId "1" merged with a patch that sent only
    // workflowTaskId "2" gives "2" for both ids.
    merged.taskId = eitherOf(patch.taskId, taskId);
    merged.instanceId = eitherOf(patch.instanceId, instanceId);
    merged.workflowTaskId = eitherOf(patch.workflowTaskId, workflowTaskId);
    merged.workflowInstanceId = eitherOf(patch.workflowInstanceId, workflowInstanceId);
    merged.sourceId = eitherOf(patch.sourceId, sourceId);
    merged.businessId = eitherOf(patch.businessId, businessId);
    merged.businessKey = eitherOf(patch.businessKey, businessKey);
    merged.flowCode = eitherOf(patch.flowCode, flowCode);
    merged.formPath = eitherOf(patch.formPath, formPath);
    merged.route = eitherOf(patch.route, route);
    merged.module = eitherOf(patch.module, module);
    return merged;
}
