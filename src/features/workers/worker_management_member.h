#pragma once

#include "core/json.h"
#include "core/net/http_types.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// One worker's entry application and profile.
struct WorkerManagementMember
{
    QString memberId;
    QString workerId;
    QString workerNameSnapshot;
    QString phoneSnapshot;
    // "pending", "approved", "rejected", "left" or "blacklisted".
    QString auditStatus;
    // Codes of "erp_price_work_type", "erp_employment_type" and "erp_skill_level".
    std::optional<QString> workType;
    std::optional<QString> employmentType;
    std::optional<QString> skillLevel;
    // The decimal text as the service sent it.
    std::optional<QString> normalUnitPrice;
    // "all" or "assigned".
    std::optional<QString> projectScopeType;
    QStringList projectIds;
    std::optional<QString> auditRemark;
    std::optional<QString> auditTime;
    std::optional<QString> createTime;
    std::optional<QString> leaveTime;

    // "projectIds" is read first and must be a list when given; "auditStatus" must not be blank.
    static WorkerManagementMember fromJson(const Json &map);
};

// The member list query. Blank filters are not sent; the others are sent trimmed.
struct WorkerManagementMemberQuery
{
    int pageNum = 1;
    int pageSize = 10;
    QString memberId;
    QString workerNameSnapshot;
    QString phoneSnapshot;
    QString auditStatus;
    // The list is not sorted; the shared list controller asks for the two all the same.
    QString orderByColumn;
    QString isAsc;

    // The first page of ten of the members in one audit status.
    static WorkerManagementMemberQuery ofAuditStatus(QString status);
    // The copy at another page and, when given, another page size; the filters stay.
    WorkerManagementMemberQuery copyWith(int page, std::optional<int> size = std::nullopt) const;
    // "pageNum", "pageSize", then "memberId", "workerNameSnapshot", "phoneSnapshot", "auditStatus".
    QueryParameters toQueryParameters() const;

    static QStringList filterKeys();
    QString filterValue(const QString &key) const;
    void setFilterValue(const QString &key, const QString &value);
    WorkerManagementMemberQuery withPage(int page) const { return copyWith(page); }
    WorkerManagementMemberQuery withOrderBy(const QString &column, const QString &direction) const;
};
