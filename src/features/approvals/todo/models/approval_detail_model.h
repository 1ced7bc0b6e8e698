#pragma once

#include "features/approvals/business/app_business_type.h"
#include "features/approvals/business/business_detail_presentation.h"
#include "features/approvals/todo/models/approval_opinion.h"
#include "features/approvals/todo/models/flow_history_vo.h"
#include "features/approvals/todo/models/task_detail_vo.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// One labelled value of a business record; `link` is set only for links and attachments and then
// holds the value.
struct FieldItem
{
    QString label;
    QString value;
    std::optional<QString> link;

    friend bool operator==(const FieldItem &, const FieldItem &) = default;
};

struct FieldGroup
{
    QString title;
    QList<FieldItem> items;

    friend bool operator==(const FieldGroup &, const FieldGroup &) = default;
};

// The detail's header line.
struct ApprovalDetailHeaderSummary
{
    std::optional<QString> title;
    QString status;

    friend bool operator==(const ApprovalDetailHeaderSummary &,
                           const ApprovalDetailHeaderSummary &) = default;
};

// One loaded approval detail; a value, rebuilt at each load stage.
struct ApprovalDetailModel
{
    AppBusinessType businessType = AppBusinessType::unknown;
    // Only material issues carry one ("inbound"/"outbound"); their resubmission form depends on it.
    std::optional<QString> operationType;
    QString flowName;
    QString applicantName;
    // As received.
    QString createTime;
    QString statusLabel;
    QList<FieldGroup> fieldGroups;
    // Oldest first.
    QList<ApprovalOpinion> opinions;
    std::optional<TaskDetailVo> taskDetail;

    // The two fields of the header summary of the model's business type.
    std::optional<QString> headerTitle() const;
    QString headerStatus() const;

    friend bool operator==(const ApprovalDetailModel &, const ApprovalDetailModel &) = default;
};

// The title of the group a detail without business view shows.
inline const QString approvalNeutralGroupTitle = QStringLiteral("详情信息");

// The record's sections as field groups (metadata, tables and attachments stay out) and the history
// as opinions; the other values are taken over unchanged.
ApprovalDetailModel buildApprovalDetailModelFromBusinessPresentation(
    AppBusinessType businessType, const QString &applicantName, const QString &createTime,
    const QString &flowName, const FlowHistoryListVo &history, const BusinessDetailPresentation &presentation,
    const std::optional<TaskDetailVo> &taskDetail, const QString &statusLabel);

// The one group of a detail whose business type has no detail view: the flow's basic facts that are
// known, then the note that only those and the history can be shown.
QList<FieldGroup> buildUnknownApprovalDetailFieldGroups(const QString &applicantName,
                                                        const QString &createTime, const QString &flowName);
