#pragma once

#include "core/json.h"
#include "features/messages/work_notice_target_params.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// A labelled value a notice shows.
struct WorkNoticeField
{
    QString label;
    QString value;

    // Both label and value, trimmed, are non-empty.
    bool isNotEmpty() const;

    static WorkNoticeField fromJson(const Json &map);

    friend bool operator==(const WorkNoticeField &, const WorkNoticeField &) = default;
};

// An action the user may take on a notice; "approve" and "reject" are the keys acted on.
struct WorkNoticeAction
{
    // "key", or "action" when "key" is missing or null.
    QString key;

    static WorkNoticeAction fromJson(const Json &map);

    friend bool operator==(const WorkNoticeAction &, const WorkNoticeAction &) = default;
};

struct WorkNoticeItemChanges;

// One work notice as the service sends it; warnings are shown as notices too. A changed notice is a
// new value made with copyWith or mergePatch.
struct WorkNoticeItem
{
    // "noticeId", or "messageId" when "noticeId" is missing or null.
    QString noticeId;
    QString noticeType;
    QString scene;
    QString sourceType;
    QString sourceId;
    QString workflowTaskId;
    QString workflowInstanceId;
    QString title;
    QString content;
    QString businessTitle;
    QString type;
    QString businessType;
    QString businessId;
    QString businessKey;
    QString flowCode;
    QString formPath;
    QString initiatorName;
    QString startTime;
    QString status;
    QString statusText;
    // 0 unread, any other value read; a missing or odd value reads as 1.
    qint64 readFlag = 1;
    QString createTime;
    QString readTime;
    QList<WorkNoticeField> fields;
    QList<WorkNoticeAction> actions;
    // The notice carried an action list, even an empty one.
    bool hasActionList = false;
    QString targetType;
    std::optional<WorkNoticeTargetParams> targetParams;

    static WorkNoticeItem fromJson(const Json &map);
    // Nothing but the id: what an action answered without a notice stands for.
    static WorkNoticeItem blank(QString noticeId);

    // Each given change replaces the field; a given action list sets hasActionList.
    WorkNoticeItem copyWith(const WorkNoticeItemChanges &changes) const;
    // The same notice marked read.
    WorkNoticeItem asRead() const;
    // A fresher reading of the same notice (a detail or an action result) merged into this one:
    // non-empty texts, the read flag, a non-empty field list and a carried action list win.
    WorkNoticeItem mergePatch(const WorkNoticeItem &patch) const;

    bool isUnread() const { return readFlag == 0; }
    bool isPending() const;
    bool isReturned() const;
    bool isVisibleInPendingFilter() const;
    bool isAnnouncement() const;
    QString typeLabel() const;
    std::optional<WorkNoticeAction> actionOf(const QString &key) const;
    bool canApprove() const;
    bool canReject() const;
    QList<WorkNoticeField> summaryFields() const;
    QString summaryText() const;
    QString displayTime() const;

    // The target parameters' value first, then the notice's own; none when neither has one.
    std::optional<QString> effectiveBusinessType() const;
    std::optional<QString> effectiveBusinessId() const;
    std::optional<QString> effectiveBusinessKey() const;
    std::optional<QString> effectiveFlowCode() const;
    std::optional<QString> effectiveFormPath() const;
    std::optional<QString> effectiveTaskId() const;
    std::optional<QString> effectiveInstanceId() const;

    friend bool operator==(const WorkNoticeItem &, const WorkNoticeItem &) = default;
};

// The fields copyWith replaces; a field left none keeps the notice's value.
struct WorkNoticeItemChanges
{
    std::optional<QString> noticeId;
    std::optional<QString> noticeType;
    std::optional<QString> scene;
    std::optional<QString> sourceType;
    std::optional<QString> sourceId;
    std::optional<QString> workflowTaskId;
    std::optional<QString> workflowInstanceId;
    std::optional<QString> title;
    std::optional<QString> content;
    std::optional<QString> businessTitle;
    std::optional<QString> type;
    std::optional<QString> businessType;
    std::optional<QString> businessId;
    std::optional<QString> businessKey;
    std::optional<QString> flowCode;
    std::optional<QString> formPath;
    std::optional<QString> initiatorName;
    std::optional<QString> startTime;
    std::optional<QString> status;
    std::optional<QString> statusText;
    std::optional<qint64> readFlag;
    std::optional<QString> createTime;
    std::optional<QString> readTime;
    std::optional<QList<WorkNoticeField>> fields;
    std::optional<QList<WorkNoticeAction>> actions;
    std::optional<QString> targetType;
    // Given as none it removes the notice's parameters.
    std::optional<std::optional<WorkNoticeTargetParams>> targetParams;
};
