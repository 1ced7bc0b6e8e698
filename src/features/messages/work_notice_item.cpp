/*
 * Reads work notices from JSON, makes changed copies of them and derives the labels, summaries and
 * ids shown or acted on. Texts pass through WorkNoticeReading and the textFields table, which
 * fromJson, copyWith and mergePatch all walk, so a new text field needs a row there to be read,
 * changed and merged. Nothing derived is stored: the state checks and labels work from the raw
 * strings at each call. The effective getters put the target parameters before the notice's own
 * fields.
 */
#include "features/messages/work_notice_item.h"

#include "core/json_fields.h"
#include "core/json_records.h"
#include "core/time/app_time_formatter.h"
#include "features/messages/work_notice_reading.h"

#include <QtCore/QStringList>

#include <utility>

namespace {

using TextMember = QString WorkNoticeItem::*;
using TextChange = std::optional<QString> WorkNoticeItemChanges::*;

// Ties a JSON key to the same field in the notice and in its change set, so the three loops over
// textFields need no code per field. All the pointers of a column share one type, so a row that
// mixes two fields still compiles; key, member and change have to be matched by hand.
struct TextField
{
    const char *key;
    TextMember member;
    TextChange change;
};

// Every text field but the id, with the key it is read from, in declaration order.
const TextField textFields[] = {
    {"noticeType", &WorkNoticeItem::noticeType, &WorkNoticeItemChanges::noticeType},
    {"scene", &WorkNoticeItem::scene, &WorkNoticeItemChanges::scene},
    {"sourceType", &WorkNoticeItem::sourceType, &WorkNoticeItemChanges::sourceType},
    {"sourceId", &WorkNoticeItem::sourceId, &WorkNoticeItemChanges::sourceId},
    {"workflowTaskId", &WorkNoticeItem::workflowTaskId, &WorkNoticeItemChanges::workflowTaskId},
    {"workflowInstanceId", &WorkNoticeItem::workflowInstanceId, &WorkNoticeItemChanges::workflowInstanceId},
    {"title", &WorkNoticeItem::title, &WorkNoticeItemChanges::title},
    {"content", &WorkNoticeItem::content, &WorkNoticeItemChanges::content},
    {"businessTitle", &WorkNoticeItem::businessTitle, &WorkNoticeItemChanges::businessTitle},
    {"type", &WorkNoticeItem::type, &WorkNoticeItemChanges::type},
    {"businessType", &WorkNoticeItem::businessType, &WorkNoticeItemChanges::businessType},
    {"businessId", &WorkNoticeItem::businessId, &WorkNoticeItemChanges::businessId},
    {"businessKey", &WorkNoticeItem::businessKey, &WorkNoticeItemChanges::businessKey},
    {"flowCode", &WorkNoticeItem::flowCode, &WorkNoticeItemChanges::flowCode},
    {"formPath", &WorkNoticeItem::formPath, &WorkNoticeItemChanges::formPath},
    {"initiatorName", &WorkNoticeItem::initiatorName, &WorkNoticeItemChanges::initiatorName},
    {"startTime", &WorkNoticeItem::startTime, &WorkNoticeItemChanges::startTime},
    {"status", &WorkNoticeItem::status, &WorkNoticeItemChanges::status},
    {"statusText", &WorkNoticeItem::statusText, &WorkNoticeItemChanges::statusText},
    {"createTime", &WorkNoticeItem::createTime, &WorkNoticeItemChanges::createTime},
    {"readTime", &WorkNoticeItem::readTime, &WorkNoticeItemChanges::readTime},
    {"targetType", &WorkNoticeItem::targetType, &WorkNoticeItemChanges::targetType},
};

// Makes a blank text count as absent, so that firstOf can pass over it: "  " gives none and " a "
// gives "a".
std::optional<QString> clean(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed;
}

// The order of the list is the order of preference. A present but empty text would win here, which
// is why the notice's own fields go through clean first.
std::optional<QString> firstOf(std::initializer_list<std::optional<QString>> candidates)
{
    for (const std::optional<QString> &candidate : candidates) {
        if (candidate) {
            return candidate;
        }
    }
    return std::nullopt;
}

// The target parameters' value of a member, none without parameters.
template <typename Member>
std::optional<QString> paramOf(const std::optional<WorkNoticeTargetParams> &params, Member member)
{
    if (!params) {
        return std::nullopt;
    }
    return (*params).*member;
}

} // namespace

bool WorkNoticeField::isNotEmpty() const
{
    return !label.trimmed().isEmpty() && !value.trimmed().isEmpty();
}

WorkNoticeField WorkNoticeField::fromJson(const Json &map)
{
    return {WorkNoticeReading::text(JsonFields::member(map, "label")),
            WorkNoticeReading::text(JsonFields::member(map, "value"))};
}

WorkNoticeAction WorkNoticeAction::fromJson(const Json &map)
{
    // Only a null key gives way to "action". A key that is present but blank is kept and reads as
    // the empty text.
    const Json &key = JsonFields::member(map, "key");
    return {WorkNoticeReading::text(key.is_null() ? JsonFields::member(map, "action") : key)};
}

WorkNoticeItem WorkNoticeItem::fromJson(const Json &map)
{
    WorkNoticeItem item;
    // As with the action key, a blank "noticeId" does not fall back to "messageId"; only a null
    // one does.
    const Json &noticeId = JsonFields::member(map, "noticeId");
    item.noticeId =
        WorkNoticeReading::text(noticeId.is_null() ? JsonFields::member(map, "messageId") : noticeId);
    for (const TextField &field : textFields) {
        item.*field.member = WorkNoticeReading::text(JsonFields::member(map, field.key));
    }
    // The text "0", the boolean false and a fraction such as 0.5 all read as 0 here and make the
    // notice unread.
    item.readFlag = WorkNoticeReading::integer(JsonFields::member(map, "readFlag"), 1);
    item.fields = jsonRecordsOf<WorkNoticeField>(JsonFields::member(map, "fields"));
    const Json &actions = JsonFields::member(map, "actions");
    item.actions = jsonRecordsOf<WorkNoticeAction>(actions);
    // Remembered apart from the actions, because an empty array says that no action is left while
    // a missing one says nothing. mergePatch depends on the difference.
    item.hasActionList = actions.is_array();
    item.targetParams = WorkNoticeTargetParams::fromValue(JsonFields::member(map, "targetParams"));
    return item;
}

// The defaults matter when the result is merged as a patch: its readFlag of 1 marks the notice
// read, while its empty texts and missing action list leave the rest as it was.
WorkNoticeItem WorkNoticeItem::blank(QString noticeId)
{
    WorkNoticeItem item;
    item.noticeId = std::move(noticeId);
    return item;
}

WorkNoticeItem WorkNoticeItem::copyWith(const WorkNoticeItemChanges &changes) const
{
    WorkNoticeItem copy = *this;
    if (changes.noticeId) {
        copy.noticeId = *changes.noticeId;
    }
    for (const TextField &field : textFields) {
        // Presence decides, not content: a change that holds an empty text clears the field, which
        // mergePatch cannot do.
        if (const std::optional<QString> &change = changes.*field.change) {
            copy.*field.member = *change;
        }
    }
    if (changes.readFlag) {
        copy.readFlag = *changes.readFlag;
    }
    if (changes.fields) {
        copy.fields = *changes.fields;
    }
    if (changes.actions) {
        copy.actions = *changes.actions;
        copy.hasActionList = true;
    }
    // The outer optional tells whether to change the parameters, the inner one what they become,
    // so one dereference may well yield none.
    if (changes.targetParams) {
        copy.targetParams = *changes.targetParams;
    }
    return copy;
}

WorkNoticeItem WorkNoticeItem::asRead() const
{
    WorkNoticeItemChanges changes;
    changes.readFlag = 1;
    return copyWith(changes);
}

// Starts from a copy of this notice and lets the patch overwrite what it really carries. An empty
// text in the patch counts as not sent, so a merge can replace a text but never blank it.
WorkNoticeItem WorkNoticeItem::mergePatch(const WorkNoticeItem &patch) const
{
    WorkNoticeItem merged = *this;
    if (!patch.noticeId.isEmpty()) {
        merged.noticeId = patch.noticeId;
    }
    for (const TextField &field : textFields) {
        if (!(patch.*field.member).isEmpty()) {
            merged.*field.member = patch.*field.member;
        }
    }
    // A number has no empty state to skip, so this is taken unconditionally. A patch whose JSON
    // had no flag holds 1 and turns an unread notice read.
    merged.readFlag = patch.readFlag;
    if (!patch.fields.isEmpty()) {
        merged.fields = patch.fields;
    }
    // A carried but empty list removes the old actions, after which canApprove and canReject are
    // false. Without a list the old actions stay.
    if (patch.hasActionList) {
        merged.actions = patch.actions;
        merged.hasActionList = true;
    }
    // With parameters on both sides they are merged value by value; with only the patch's they are
    // taken whole. Parameters only on this side are already in the copy.
    if (targetParams && patch.targetParams) {
        merged.targetParams = targetParams->mergePatch(*patch.targetParams);
    } else if (patch.targetParams) {
        merged.targetParams = patch.targetParams;
    }
    return merged;
}

// A non-blank status decides alone, and the scene is asked only without one: status "done" with
// scene "workflow_wait" is not pending.
bool WorkNoticeItem::isPending() const
{
    if (!status.trimmed().isEmpty()) {
        return status == QLatin1String("pending");
    }
    return scene == QLatin1String("workflow_wait");
}

// Either the status code or the wording is enough, so a notice can be returned while its status
// still says "pending".
bool WorkNoticeItem::isReturned() const
{
    return status == QLatin1String("returned") || status == QLatin1String("rejected") ||
           statusText == QStringLiteral("已退回") || statusText.contains(QStringLiteral("退回"));
}

// The two checks can hold together, for instance with status "pending" and text "已退回"; the second
// keeps such a notice out of the pending list.
bool WorkNoticeItem::isVisibleInPendingFilter() const
{
    return isPending() && !isReturned();
}

bool WorkNoticeItem::isAnnouncement() const
{
    return noticeType == QLatin1String("announcement") || noticeType == QLatin1String("system_notice") ||
           scene == QLatin1String("announcement");
}

// The first matching rule wins, so the order is part of the result. Announcements and copies come
// before the outcome words: a text with both "抄送" and "通过" is labelled as a copy, not as an
// approval.
QString WorkNoticeItem::typeLabel() const
{
    const QString text = statusText.trimmed();
    if (isAnnouncement()) {
        return QStringLiteral("系统公告");
    }
    if (scene.contains(QLatin1String("copy")) || text.contains(QStringLiteral("抄送"))) {
        return QStringLiteral("审批抄送");
    }
    // Single characters are matched so that variants such as "已拒绝", "拒签" and "退回" all land here.
    if (text.contains(QStringLiteral("拒")) || text.contains(QStringLiteral("退"))) {
        return QStringLiteral("审批已退回");
    }
    // A negated pass is a refusal, never an approval.
    if (text.contains(QStringLiteral("未通过")) || text.contains(QStringLiteral("不通过"))) {
        return QStringLiteral("审批已退回");
    }
    if (text.contains(QStringLiteral("通过"))) {
        return QStringLiteral("审批已通过");
    }
    // Asked after the wording, so a notice whose status is still "pending" but whose text says
    // "已通过" is labelled approved.
    if (isPending()) {
        return QStringLiteral("审批待处理");
    }
    if (noticeType == QLatin1String("approval") || noticeType == QLatin1String("workflow")) {
        return QStringLiteral("审批通知");
    }
    return QStringLiteral("工作通知");
}

// Keys are compared exactly, case included, and the first match is returned as a copy.
std::optional<WorkNoticeAction> WorkNoticeItem::actionOf(const QString &key) const
{
    for (const WorkNoticeAction &action : actions) {
        if (action.key == key) {
            return action;
        }
    }
    return std::nullopt;
}

// Depends on the actions the notice carries and not on its status: a pending notice without an
// "approve" action gives false.
bool WorkNoticeItem::canApprove() const
{
    return actionOf(QStringLiteral("approve")).has_value();
}

bool WorkNoticeItem::canReject() const
{
    return actionOf(QStringLiteral("reject")).has_value();
}

// The business title and content stand in only when the notice has no fields at all. If it has
// fields but each lacks a label or value, the result is empty and there is no fallback.
QList<WorkNoticeField> WorkNoticeItem::summaryFields() const
{
    QList<WorkNoticeField> result;
    if (!fields.isEmpty()) {
        for (const WorkNoticeField &field : fields) {
            if (field.isNotEmpty()) {
                result.append(field);
            }
        }
        return result;
    }
    if (const std::optional<QString> title = clean(businessTitle)) {
        result.append({QStringLiteral("业务标题"), *title});
    }
    if (const std::optional<QString> text = clean(content)) {
        result.append({QStringLiteral("内容"), *text});
    }
    return result;
}

QString WorkNoticeItem::summaryText() const
{
    if (const std::optional<QString> text = clean(content)) {
        return *text;
    }
    QStringList parts;
    // At most two fields are shown, and mid copes with a shorter list. It returns a list of its
    // own, which the loop keeps alive after the one from summaryFields is gone.
    for (const WorkNoticeField &field : summaryFields().mid(0, 2)) {
        const QString label = field.label.trimmed();
        const QString value = field.value.trimmed();
        // The content field is shown without its label. Fields 金额=100 and 内容=x therefore give
        // "金额：100 · x".
        const QString shown = label == QStringLiteral("内容") ? value : label + QStringLiteral("：") + value;
        if (!shown.trimmed().isEmpty()) {
            parts.append(shown);
        }
    }
    return parts.join(QStringLiteral(" · "));
}

QString WorkNoticeItem::displayTime() const
{
    return AppTimeFormatter::messageTime(createTime.isEmpty() ? startTime : createTime);
}

// The parameter needs no clean, since fromJson already stores a blank one as none. Of the notice's
// own texts the specific businessType goes before the general type.
std::optional<QString> WorkNoticeItem::effectiveBusinessType() const
{
    return firstOf({paramOf(targetParams, &WorkNoticeTargetParams::type), clean(businessType), clean(type)});
}

std::optional<QString> WorkNoticeItem::effectiveBusinessId() const
{
    return firstOf({paramOf(targetParams, &WorkNoticeTargetParams::businessId), clean(businessId)});
}

std::optional<QString> WorkNoticeItem::effectiveBusinessKey() const
{
    return firstOf({paramOf(targetParams, &WorkNoticeTargetParams::businessKey), clean(businessKey)});
}

std::optional<QString> WorkNoticeItem::effectiveFlowCode() const
{
    return firstOf({paramOf(targetParams, &WorkNoticeTargetParams::flowCode), clean(flowCode)});
}

std::optional<QString> WorkNoticeItem::effectiveFormPath() const
{
    return firstOf({paramOf(targetParams, &WorkNoticeTargetParams::formPath), clean(formPath)});
}

// WorkNoticeTargetParams::fromJson already fills taskId from workflowTaskId, so the second
// candidate matters only for parameters filled in another way.
std::optional<QString> WorkNoticeItem::effectiveTaskId() const
{
    return firstOf({paramOf(targetParams, &WorkNoticeTargetParams::taskId),
                    paramOf(targetParams, &WorkNoticeTargetParams::workflowTaskId), clean(workflowTaskId)});
}

// Follows the same order as effectiveTaskId, with the instance ids.
std::optional<QString> WorkNoticeItem::effectiveInstanceId() const
{
    return firstOf({paramOf(targetParams, &WorkNoticeTargetParams::instanceId),
                    paramOf(targetParams, &WorkNoticeTargetParams::workflowInstanceId),
                    clean(workflowInstanceId)});
}
