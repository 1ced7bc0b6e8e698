#pragma once

#include "features/approvals/business/app_business_type.h"
#include "features/approvals/todo/models/approval_detail_model.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

// Chooses a detail's header title per business type; the status is always the trimmed status label.
class ApprovalDetailHeaderSummaryStrategy
{
public:
    virtual ~ApprovalDetailHeaderSummaryStrategy() = default;
    virtual ApprovalDetailHeaderSummary build(const ApprovalDetailModel &model) const = 0;
};

// The first non-blank field carrying one of the labels, tried in order; else the applicant.
class DefaultApprovalDetailHeaderSummaryStrategy final : public ApprovalDetailHeaderSummaryStrategy
{
public:
    explicit DefaultApprovalDetailHeaderSummaryStrategy(QStringList labels);
    const QStringList &labels() const { return m_labels; }
    ApprovalDetailHeaderSummary build(const ApprovalDetailModel &model) const override;

private:
    QStringList m_labels;
};

// The project's name when the record names a project ("项目基础信息"), else the claimant's name; else
// the applicant.
class ReimbursementApprovalDetailHeaderSummaryStrategy final : public ApprovalDetailHeaderSummaryStrategy
{
public:
    ApprovalDetailHeaderSummary build(const ApprovalDetailModel &model) const override;
};

// The flow name, else the applicant.
class UnknownApprovalDetailHeaderSummaryStrategy final : public ApprovalDetailHeaderSummaryStrategy
{
public:
    ApprovalDetailHeaderSummary build(const ApprovalDetailModel &model) const override;
};

// A constant table from business type to strategy; a type not listed gets the unknown strategy.
class ApprovalDetailHeaderSummaryStrategyRegistry final
{
public:
    ApprovalDetailHeaderSummaryStrategyRegistry() = delete;
    static const ApprovalDetailHeaderSummaryStrategy &resolve(AppBusinessType type);
};

ApprovalDetailHeaderSummary buildApprovalDetailHeaderSummary(const ApprovalDetailModel &model);
