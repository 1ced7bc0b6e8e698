#pragma once

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <optional>

enum class ApprovalStatusTone
{
    neutral,
    active,
    success,
    danger,
    warning,
    muted
};

// One status of a flow, a task or an approval result as users see it.
struct ApprovalStatusDescriptor
{
    QString code;
    QString label;
    ApprovalStatusTone tone = ApprovalStatusTone::neutral;
    bool isFinal = false;
    bool isReturned = false;

    friend bool operator==(const ApprovalStatusDescriptor &, const ApprovalStatusDescriptor &) = default;
};

// Turns the service's status codes and labels, in their many forms, into one descriptor. Pure and
// never failing; an absent text counts as blank.
namespace ApprovalStatusVocabulary {
ApprovalStatusDescriptor flowStatus(const std::optional<QString> &code,
                                    const std::optional<QString> &label = {});
std::optional<ApprovalStatusDescriptor> maybeFlowStatus(const std::optional<QString> &code,
                                                        const std::optional<QString> &fallbackLabel = {});
ApprovalStatusDescriptor taskStatus(const std::optional<QString> &code,
                                    const std::optional<QString> &label = {});
std::optional<ApprovalStatusDescriptor> maybeTaskStatus(const std::optional<QString> &code,
                                                        const std::optional<QString> &label = {});
ApprovalStatusDescriptor approvalResult(const std::optional<QString> &code,
                                        const std::optional<QString> &label = {});
// The one status a task list shows for a row of the list with the given key.
ApprovalStatusDescriptor primaryStatus(const std::optional<QString> &flowCode,
                                       const std::optional<QString> &flowLabel,
                                       const std::optional<QString> &taskCode,
                                       const std::optional<QString> &taskLabel, const QString &listKey);
ApprovalStatusTone toneOfLabel(const std::optional<QString> &label);
// The approval results a business list filters by, as (code, label) in the order offered: not
// submitted, in approval under the domain's own code ("approving" or "pending"), approved, rejected.
QList<QPair<QString, QString>> filterOptions(const QString &inApprovalCode);
} // namespace ApprovalStatusVocabulary
