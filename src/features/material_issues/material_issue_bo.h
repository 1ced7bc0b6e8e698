#pragma once

#include "core/json.h"
#include "features/material_issues/material_issue_item_bo.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// A warehouse-out ("outbound") or warehouse-in ("inbound") application as the forms send it and the
// edit form loads it. The optional texts are absent when the service sends none (missing or null).
struct MaterialIssueBo
{
    // Absent or empty for a new application.
    std::optional<QString> issueId;
    std::optional<QString> billNo;
    QString projectId;
    std::optional<QString> projectNo;
    std::optional<QString> projectNameSnapshot;
    std::optional<QString> clientNameSnapshot;
    std::optional<QString> clientPrincipalSnapshot;
    std::optional<QString> projectManagerId;
    std::optional<QString> projectManagerNameSnapshot;
    // "inbound" or "outbound".
    QString operationType;
    // The applicant's department and name.
    std::optional<QString> deptName;
    std::optional<QString> createByName;
    std::optional<QString> status;
    std::optional<QString> approveStatus;
    std::optional<QString> remark;
    QList<MaterialIssueItemBo> items;

    // "items" that is no list gives no lines; its elements that are no objects are skipped.
    static MaterialIssueBo fromJson(const Json &map);
    // "issueId", "billNo", "status" and "approveStatus" only when not empty; the project number,
    // snapshots, manager and "remark" whenever present (empty ones too); "deptName" and "createByName"
    // when present and not empty; "projectId", "operationType" and "items" always.
    Json toJson() const;

    // This body, freshly built from the edit form, with the stored application's identity: its id,
    // bill number, states and applicant (the body's applicant only where the stored one is absent and
    // `preserveEmptyApplicant` is false), and on each line, in row order, the id and returnable quantity
    // of the first stored line of that material not yet handed out.
    MaterialIssueBo preserveEditIdentity(const MaterialIssueBo &stored, bool preserveEmptyApplicant) const;

    friend bool operator==(const MaterialIssueBo &, const MaterialIssueBo &) = default;
};
