#pragma once

#include "core/forms/field_errors.h"
#include "core/json.h"
#include "core/list/desktop_list_query_edits.h"
#include "core/list/desktop_list_query_fields.h"
#include "core/net/http_types.h"
#include "features/workers/worker_management_member.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// One registration of the av worker roster: the member record with the identity card as the service
// shows it (possibly masked with "*", kept exactly as received) and the worker-app account status
// ("0" normal, "1" disabled, empty when not stated). The member's audit status is the roster state.
struct AvWorkerRoster
{
    WorkerManagementMember member;
    QString idCardNo;
    QString accountStatus;

    const QString &memberId() const { return member.memberId; }
    const QString &status() const { return member.auditStatus; }

    // The member's reading rules; "idCardNo" and "accountStatus" as strict texts (null gives empty).
    static AvWorkerRoster fromJson(const Json &map);
};

// The roster list query: its five keys always sent. The list is not sorted.
struct AvWorkerRosterQuery : DesktopListQueryEdits<AvWorkerRosterQuery>
{
    // The filters' names, as the page context keeps them and the request sends them.
    static inline const QString nameKey = QStringLiteral("workerNameSnapshot");
    static inline const QString phoneKey = QStringLiteral("phoneSnapshot");
    static inline const QString statusKey = QStringLiteral("auditStatus");

    int pageNum = 1;
    int pageSize = 10;
    QString workerName;
    QString phone;
    // Empty for every state.
    QString auditStatus;
    QString orderByColumn;
    QString isAsc;

    AvWorkerRosterQuery atPage(int page, std::optional<int> size = std::nullopt) const;
    // The filters by the names the page context keeps and the request sends: "pageNum", "pageSize",
    // "workerNameSnapshot" and "phoneSnapshot" trimmed, "auditStatus" as is, each blank too.
    static const DesktopListFilterFields<AvWorkerRosterQuery> &filterFields();

    friend bool operator==(const AvWorkerRosterQuery &, const AvWorkerRosterQuery &) = default;
};

// The roster form's values at the moment of saving, untrimmed as typed.
struct AvWorkerRosterCommand
{
    // The registration being edited as the form loaded it; none for a new one.
    std::optional<AvWorkerRoster> roster;
    QString name;
    QString phone;
    QString idCardNo;
    // Both empty on an edit that keeps the password.
    QString password;
    QString confirmPassword;
    QString workType;
    QString employmentType;
    QString skillLevel;
    QString price;
    // "all" or "assigned".
    QString projectScopeType = QStringLiteral("all");
    QStringList projectIds;
    QString auditRemark;

    // The message of every failed rule by field key ("name", "phone", "idCardNo", "password",
    // "confirmPassword", "employmentType", "price", "scope", "projectIds", "remark"), in rule order.
    FieldErrors<QString> validate() const;
    // The request body; an invalid command throws ArgumentError "预录表单校验未通过".
    Json toJson() const;
    // An edit whose identity card is exactly the loaded masked text: neither checked nor sent.
    bool unchangedMaskedId() const;
};
