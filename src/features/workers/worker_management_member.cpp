/*
 * Reads one member record from the service's JSON and maps the member list query to request
 * parameters and to filters addressed by key. A single field table stands behind the parameters,
 * the key list and the reading and setting of a filter, so these cannot drift apart. copyWith and
 * withOrderBy return changed copies, while setFilterValue changes the query it is called on.
 */
#include "features/workers/worker_management_member.h"

#include "core/errors.h"
#include "core/list/desktop_list_query_fields.h"
#include "features/workers/worker_management_value_reader.h"

namespace {

// Built on the first call and shared by all later ones. It holds member pointers, not values, so
// one table serves each query for both reading and writing. A new filter needs its field in the
// struct and a row here; its key then also appears in filterKeys.
const DesktopListFilterFields<WorkerManagementMemberQuery> &memberQueryFields()
{
    using Q = WorkerManagementMemberQuery;
    // Sent without a sort.
    static const DesktopListFilterFields<Q> fields =
        DesktopListFilterFields<Q>{
            {QStringLiteral("memberId"), &Q::memberId},
            {QStringLiteral("workerNameSnapshot"), &Q::workerNameSnapshot},
            {QStringLiteral("phoneSnapshot"), &Q::phoneSnapshot},
            {QStringLiteral("auditStatus"), &Q::auditStatus},
        }
            .sortedBy(nullptr);
    return fields;
}

} // namespace

// Any reader that throws ends the parse, so a half-filled member is not returned.
WorkerManagementMember WorkerManagementMember::fromJson(const Json &map)
{
    const auto field = [&map](const char *key) -> const Json & { return workerManagementField(map, key); };
    WorkerManagementMember member;
    const Json &projectIds = field("projectIds");
    // Null and an empty list both leave projectIds empty; another value that is not a list throws.
    // The scope in projectScopeType is not compared with the list.
    if (!projectIds.is_null()) {
        if (!projectIds.is_array()) {
            throw FormatError(QStringLiteral("projectIds must be a list."));
        }
        for (const Json &id : projectIds) {
            member.projectIds.append(readWorkerManagementId(id));
        }
    }
    member.memberId = readWorkerManagementId(field("memberId"));
    member.workerId = readWorkerManagementId(field("workerId"));
    member.workerNameSnapshot =
        readWorkerManagementText(field("workerNameSnapshot"), QStringLiteral("workerNameSnapshot"));
    member.phoneSnapshot = readWorkerManagementText(field("phoneSnapshot"), QStringLiteral("phoneSnapshot"));
    // The status must be present, unlike the optional texts below, which stay none when absent.
    // Its value is not checked against the known statuses, so a new one still parses.
    member.auditStatus =
        readWorkerManagementRequiredText(field("auditStatus"), QStringLiteral("auditStatus"));
    member.workType = readWorkerManagementOptionalText(field("workType"), QStringLiteral("workType"));
    member.employmentType =
        readWorkerManagementOptionalText(field("employmentType"), QStringLiteral("employmentType"));
    member.skillLevel = readWorkerManagementOptionalText(field("skillLevel"), QStringLiteral("skillLevel"));
    member.normalUnitPrice =
        readWorkerManagementDecimalText(field("normalUnitPrice"), QStringLiteral("normalUnitPrice"));
    member.projectScopeType =
        readWorkerManagementOptionalText(field("projectScopeType"), QStringLiteral("projectScopeType"));
    member.auditRemark =
        readWorkerManagementOptionalText(field("auditRemark"), QStringLiteral("auditRemark"));
    member.auditTime = readWorkerManagementOptionalText(field("auditTime"), QStringLiteral("auditTime"));
    member.createTime = readWorkerManagementOptionalText(field("createTime"), QStringLiteral("createTime"));
    member.leaveTime = readWorkerManagementOptionalText(field("leaveTime"), QStringLiteral("leaveTime"));
    return member;
}

WorkerManagementMemberQuery WorkerManagementMemberQuery::ofAuditStatus(QString status)
{
    // Starts from the defaults, so the page is 1, the size is 10 and the other filters are blank.
    WorkerManagementMemberQuery query;
    query.auditStatus = std::move(status);
    return query;
}

WorkerManagementMemberQuery WorkerManagementMemberQuery::copyWith(int page, std::optional<int> size) const
{
    // From page 1 with size 20, copyWith(3) gives page 3 still with size 20; withPage relies on
    // this. The page is taken as given, without a range check.
    WorkerManagementMemberQuery copy = *this;
    copy.pageNum = page;
    if (size) {
        copy.pageSize = *size;
    }
    return copy;
}

QueryParameters WorkerManagementMemberQuery::toQueryParameters() const
{
    return memberQueryFields().parameters(*this);
}

QStringList WorkerManagementMemberQuery::filterKeys()
{
    return memberQueryFields().keys();
}

QString WorkerManagementMemberQuery::filterValue(const QString &key) const
{
    return memberQueryFields().value(*this, key);
}

void WorkerManagementMemberQuery::setFilterValue(const QString &key, const QString &value)
{
    memberQueryFields().set(*this, key, value);
}

WorkerManagementMemberQuery WorkerManagementMemberQuery::withOrderBy(const QString &column,
                                                                     const QString &direction) const
{
    // Keeps the page and the filters. The two values are only stored: the table is built without a
    // sort, so they do not reach the request.
    WorkerManagementMemberQuery copy = *this;
    copy.orderByColumn = column;
    copy.isAsc = direction;
    return copy;
}
