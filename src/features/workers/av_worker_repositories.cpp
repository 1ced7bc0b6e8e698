/*
 * Serves an av session through the factory worker repositories by filling an ApiOperations table
 * with lambdas and handing it to the repository's own API class. Reads pass through a shared
 * WorkerAvReads, which checks session, right and path before the adapter's mapped operations send
 * them, and looks again if they fail. Writes pass through an AvScopedReader, with the av path
 * chosen here and the body made after a first check. Requests a table does not take end in a task
 * failing with UnsupportedError. The lambdas own their reads and writers by shared pointer, so
 * they outlive the constructor that made them.
 */
#include "features/workers/av_worker_repositories.h"

#include "core/decimal.h"
#include "core/errors.h"
#include "core/json_fields.h"
#include "core/session/session_registry.h"
#include "core/unsupported_error.h"
#include "features/av/av_route_adapter.h"
#include "features/av/av_route_registry.h"
#include "features/av/av_scoped_reader.h"
#include "features/workers/workers_av_routes.h"

#include <algorithm>
#include <exception>

namespace {

using Check = std::function<bool()>;

const QString workersSessionChanged = QStringLiteral("工人管理会话已变化，请重新进入");
const QString workersActionRefused = QStringLiteral("当前无权执行此工人管理操作");
const QString workersReadRefused = QStringLiteral("当前无权查看工人管理");
const QString attendanceSessionRequired = QStringLiteral("AV 考勤需要 AV 管理会话");
const QString memberSessionRequired = QStringLiteral("AV 工人管理需要 AV 管理会话");

// The reads one adapted API admits: the area's mapped paths under its read right, asked with the
// session before and after each request; the refusal of any other path comes after the first check.
struct WorkerAvReads
{
    // Asked directly for the session and the read right; the mapped operations come from this same
    // adapter, so both are bound to one scope.
    std::shared_ptr<const AvRouteAdapter> adapter;
    ApiOperations mapped;
    QString area;
    QString rightText;
    QString unmapped;
    // Set for the members area alone. It concerns raw reads: a plain get with the same query
    // passes this test.
    bool refusesMemberQuery = false;

    // The first failing check decides the error: session, read right, member query, then path. A
    // session that has ended is therefore reported even for a path the area does not map.
    void admit(const QString &path, const QueryParameters &query, bool raw) const
    {
        adapter->ensureCurrent();
        if (!adapter->holds(WorkersAvRights::read)) {
            throw StateError(rightText);
        }
        // Only the key counts, so a memberId with an empty value is refused as well.
        const bool namesMember =
            std::any_of(query.cbegin(), query.cend(), [](const QPair<QString, QString> &entry) {
                return entry.first == QLatin1String("memberId");
            });
        if (raw && refusesMemberQuery && namesMember) {
            throw UnsupportedError(QStringLiteral("AV 尚未确认工人定向查询"));
        }
        // The lookup only decides whether the area takes the path. The request itself is still
        // made with the factory path, through the mapped operations.
        if (!AvRouteRegistry::readPath(area, path)) {
            throw UnsupportedError(unmapped);
        }
    }
    // After a failed request: a session or right that changed meanwhile is the reason to report, as
    // the scoped av guard reports it (the client cancels the requests of a session that ended).
    void recheck() const
    {
        // Throwing here replaces the error of the request; returning normally lets the caller
        // rethrow that error.
        adapter->ensureCurrent();
        if (!adapter->holds(WorkersAvRights::read)) {
            throw StateError(rightText);
        }
    }
};

// What workerAvReads needs for one area. Callers fill it by position in a braced list, so the
// order of the fields matters, and a list that stops before refusesMemberQuery leaves it false.
struct WorkerAvReadsSpec
{
    QString area;
    Check canRead;
    QString rightText;
    QString unmapped;
    QString sessionRequired;
    bool refusesMemberQuery = false;
};

std::shared_ptr<const WorkerAvReads> workerAvReads(const WorkerAvReadsSpec &spec,
                                                   const ManagementDomainScope &scope,
                                                   SessionRegistry &registry, ApiClient *client)
{
    ensureWorkersAvRoutes();
    AvAdapterTexts texts = AvAdapterTexts::of(QStringLiteral("工人管理"));
    texts.sessionRequired = spec.sessionRequired;
    // The adapter gets the same text that admit throws, so a missing read right reads alike
    // whichever of the two finds it.
    texts.rightMissing = spec.rightText;
    texts.sessionChanged = workersSessionChanged;
    // The adapter knows the read right alone. Rights to write do not pass through it; they are
    // handed to the AvScopedReader with each write.
    auto adapter = std::make_shared<const AvRouteAdapter>(
        spec.area, texts, AvRouteAdapter::Rights{{WorkersAvRights::read, spec.canRead}}, scope, registry,
        client);
    auto reads = std::make_shared<WorkerAvReads>();
    // Must come before the adapter is moved into the struct below, since the local pointer is null
    // after the move.
    reads->mapped = adapter->operations(WorkersAvRights::read);
    reads->adapter = std::move(adapter);
    reads->area = spec.area;
    reads->rightText = spec.rightText;
    reads->unmapped = spec.unmapped;
    reads->refusesMemberQuery = spec.refusesMemberQuery;
    return reads;
}

std::shared_ptr<const AvScopedReader> workerAvWriter(Check canRead, const ManagementDomainScope &scope,
                                                     SessionRegistry &registry, ApiClient *client,
                                                     const QString &sessionRequired,
                                                     const QString &readRefused, const QString &writeRefused)
{
    // The two refusals change places here: this function takes the read text first, the braced
    // list gives the write text first. Both are QString, so a mix-up would still compile.
    return AvScopedReader::create(
        std::move(canRead), scope, registry, client,
        AvScopedReadTexts{sessionRequired, workersSessionChanged, writeRefused, readRefused});
}

// The av project selector may answer its page as paged data ("rows" and "total") where the factory
// one answers the list itself; the factory readers get the list either way.
void projectRowsAsList(const QString &path, Json &data)
{
    // Other paths are left alone, and so is data that is a list already.
    if (path != QLatin1String("/erp/selector/project/options") || !data.is_object()) {
        return;
    }
    const Json &rows = JsonFields::member(data, "rows");
    if (rows.is_array()) {
        // The rows lie inside data, so they are copied out before data is replaced and the old
        // object goes away. {"rows":[a,b],"total":2} becomes [a,b]; the total is dropped.
        Json list = rows;
        data = std::move(list);
    }
}

// The arguments are taken by value so that the coroutine keeps them, and its share of the reads,
// across the co_await, when the lambda that started it has already returned.
QCoro::Task<Json> workerAvRawGet(std::shared_ptr<const WorkerAvReads> reads, QString path,
                                 QueryParameters query)
{
    reads->admit(path, query, true);
    Json body;
    std::exception_ptr failure;
    try {
        body = co_await reads->mapped.rawGet(path, query);
    } catch (...) {
        // The error is only held here. Outside the handler recheck may throw the session's or the
        // right's error in its place; otherwise the held one goes on unchanged.
        failure = std::current_exception();
    }
    if (failure) {
        reads->recheck();
        std::rethrow_exception(failure);
    }
    // A raw body is the whole envelope, so the list is looked for under its data key. The key is
    // tested first because indexing a missing one would add a null to the body.
    if (body.is_object() && body.contains("data")) {
        projectRowsAsList(path, body["data"]);
    }
    co_return body;
}

QCoro::Task<ApiResponse> workerAvGet(std::shared_ptr<const WorkerAvReads> reads, QString path,
                                     QueryParameters query)
{
    reads->admit(path, query, false);
    ApiResponse response;
    std::exception_ptr failure;
    try {
        response = co_await reads->mapped.get(path, query);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        reads->recheck();
        std::rethrow_exception(failure);
    }
    projectRowsAsList(path, response.data);
    co_return response;
}

// The settings read is judged by the site API only once it has a settings object.
QCoro::Task<Json> workerAvSiteRawGet(std::shared_ptr<const WorkerAvReads> reads, QString path,
                                     QueryParameters query)
{
    // Decided before the path is moved into the read below, after which it could no longer be
    // compared.
    const bool settings = path == QLatin1String("/erp/worker/factory-config");
    Json body = co_await workerAvRawGet(reads, std::move(path), std::move(query));
    if (settings && !JsonFields::member(body, "data").is_object()) {
        throw ApiException(QStringLiteral("尚未获取到工人端开放设置，请重试"));
    }
    co_return body;
}

// A coroutine, so the refusal reaches the caller through the task like a failed request and is not
// thrown out of the lambda that returns it. The co_return is not reached; it is what makes this
// function a coroutine.
template <typename Result>
QCoro::Task<Result> workerAvRefused(QString text)
{
    throw UnsupportedError(text);
    co_return Result();
}

// A write checked before its body is made (a body that refuses fails after the first check, with
// nothing sent), then sent with the checks around it.
QCoro::Task<ApiResponse> workerAvWrite(std::shared_ptr<const AvScopedReader> writer, bool put, QString path,
                                       std::function<Json()> body, Check writeCheck)
{
    writer->guardWrite(writeCheck);
    Json sent = body();
    if (put) {
        ApiResponse response =
            co_await AvScopedReader::putEnvelope(writer, path, std::move(sent), writeCheck);
        co_return response;
    }
    ApiResponse response = co_await AvScopedReader::postEnvelope(writer, path, std::move(sent), writeCheck);
    co_return response;
}

// An empty check counts as a refusal and is not called, which would throw. Both checks are asked
// anew at each use, so a right lost after the repositories were built is noticed.
Check both(Check first, Check second)
{
    return [first, second] { return first && first() && second && second(); };
}

// Covers rawPost, rawPut, del and multipart. The caller sets post and put itself, so it does not
// matter which of the two comes first.
void refuseOtherWrites(ApiOperations &operations, const QString &text)
{
    operations.rawPost = [text](QString, Json) { return workerAvRefused<Json>(text); };
    operations.rawPut = operations.rawPost;
    operations.del = [text](QString) { return workerAvRefused<ApiResponse>(text); };
    operations.multipart = [text](QString, QString, QString) { return workerAvRefused<ApiResponse>(text); };
}

// A key absent from data stays absent in the body, whereas avWorkerProfileCommand writes null for
// it. Data that is not an object gives an empty object.
Json copiedKeys(const Json &data, std::initializer_list<const char *> keys)
{
    Json body = Json::object();
    for (const char *key : keys) {
        if (data.is_object() && data.contains(key)) {
            body[key] = data.at(key);
        }
    }
    return body;
}

// Only an approval carries the worker's profile, so only an approval can fail on the price. Any
// other status goes out with memberId, the status and the remark.
Json avEntryAuditBody(const Json &data)
{
    const Json &status = JsonFields::member(data, "auditStatus");
    Json body = status == Json("approved") ? avWorkerProfileCommand(data)
                                           : Json{{"memberId", JsonFields::member(data, "memberId")}};
    body["auditStatus"] = status;
    // A missing or null remark is left out of the body, not sent as null.
    const Json &remark = JsonFields::member(data, "auditRemark");
    if (!remark.is_null()) {
        body["auditRemark"] = remark;
    }
    return body;
}

// Makes the console menu without sending a request. The adapter serves only to check the session;
// the three checks are asked on each call, so a right gained or lost shows the next time the menu
// is read.
class AvMemberMenu final : public WorkerManagementGateway
{
public:
    AvMemberMenu(std::shared_ptr<const AvRouteAdapter> scopeCheck, Check canReadAudit, Check canReadProfiles,
                 Check canReadAttendance)
        : m_scopeCheck(std::move(scopeCheck))
        , m_canReadAudit(std::move(canReadAudit))
        , m_canReadProfiles(std::move(canReadProfiles))
        , m_canReadAttendance(std::move(canReadAttendance))
    {}

    QCoro::Task<QList<WorkerManagementMenuItem>> getConsoleMenuItems() const override
    {
        m_scopeCheck->ensureCurrent();
        QList<WorkerManagementMenuItem> items;
        // An empty check hides its item just as a refusing one does. With no right at all the
        // result is an empty list, not an error.
        const auto add = [&items](const Check &check, WorkerManagementMenuKind kind, const char *title) {
            if (check && check()) {
                items.append(
                    WorkerManagementMenuItem{workerManagementMenuKey(kind), QString::fromUtf8(title), true});
            }
        };
        add(m_canReadAudit, WorkerManagementMenuKind::memberAudit, "工人进场审核");
        add(m_canReadProfiles, WorkerManagementMenuKind::profile, "工人档案");
        add(m_canReadAttendance, WorkerManagementMenuKind::attendance, "工人打卡记录");
        co_return items;
    }

private:
    std::shared_ptr<const AvRouteAdapter> m_scopeCheck;
    Check m_canReadAudit;
    Check m_canReadProfiles;
    Check m_canReadAttendance;
};

// What sets the two member repositories apart: allowAudit opens the entry audit, profileWorkspace
// opens the leave and the profile update. Both read the same area, each under its own right.
struct MemberReaderSpec
{
    Check canRead;
    bool allowAudit = false;
    bool profileWorkspace = false;
};

} // namespace

Json avWorkerProfileCommand(const Json &data)
{
    const Json &price = JsonFields::member(data, "normalUnitPrice");
    // The price may come as a number or as text, so it is judged by its text. Null becomes empty
    // text, which is no decimal and is refused below.
    const QString priceText = price.is_null() ? QString() : JsonText::textOf(price).trimmed();
    const std::optional<Decimal> value = Decimal::parse(priceText);
    // 350.500 is down to one decimal once stripped and passes; 350.505 keeps three and fails; 0
    // and -1 fail on the sign.
    if (!value || value->signum() <= 0 || value->stripTrailingZeros().scale() > 2) {
        throw ApiException(QStringLiteral("班单价必须大于0，最多两位小数"));
    }
    Json body = Json::object();
    for (const char *key :
         {"memberId", "workType", "employmentType", "skillLevel", "normalUnitPrice", "projectScopeType"}) {
        // The price is sent in the form it came in; the parsed decimal serves the check alone.
        body[key] = JsonFields::member(data, key);
    }
    // The scope "all" drops whatever project ids the data still holds.
    body["projectIds"] = JsonFields::member(data, "projectScopeType") == Json("all")
                             ? Json::array()
                             : JsonFields::member(data, "projectIds");
    return body;
}

// Builds three separate tables, each over an area of its own. The checks share one type, so two of
// them exchanged would compile and mix up the rights; keep the order in step with the header. A
// writer gets the read right of its area when made and the write right with each write.
AvWorkerAttendanceRepositories::AvWorkerAttendanceRepositories(Check attendanceEnabled, Check canCreateSite,
                                                               Check canAuditAttendance, Check canEditSite,
                                                               Check canReadAttendance, Check canReadSites,
                                                               ManagementDomainScope scope,
                                                               SessionRegistry &registry, ApiClient *client)
{
    const auto attendanceReads =
        workerAvReads({WorkersAvAreas::attendance, canReadAttendance, workersActionRefused,
                       QStringLiteral("AV 尚未开放此考勤请求"), attendanceSessionRequired},
                      scope, registry, client);
    const auto attendanceWriter =
        workerAvWriter(canReadAttendance, scope, registry, client, attendanceSessionRequired,
                       workersActionRefused, workersActionRefused);
    ApiOperations attendance;
    attendance.get = [attendanceReads](QString path, QueryParameters query) {
        // A plain read is the factory console menu or a dictionary, which the av domain has not.
        if (query.isEmpty()) {
            // This refusal comes ahead of admit, so neither the session nor the right is asked. A
            // raw read without a query has no such test and goes on to admit.
            return workerAvRefused<ApiResponse>(QStringLiteral("AV 考勤不读取工厂菜单"));
        }
        return workerAvGet(attendanceReads, std::move(path), std::move(query));
    };
    attendance.rawGet = [attendanceReads](QString path, QueryParameters query) {
        return workerAvRawGet(attendanceReads, std::move(path), std::move(query));
    };
    attendance.post = [attendanceWriter, canAuditAttendance](QString path, Json data) {
        if (path != QLatin1String("/erp/worker/attendance/audit")) {
            return workerAvRefused<ApiResponse>(QStringLiteral("AV 考勤生成核算待确认"));
        }
        return workerAvWrite(
            attendanceWriter, false, QStringLiteral("/av/worker/attendance/audit"),
            [data] {
                // Only these five keys are sent; anything else the factory request carries is left
                // behind.
                return copiedKeys(data, {"attendanceId", "auditStatus", "normalWorkHours",
                                         "overtimeWorkHours", "auditRemark"});
            },
            canAuditAttendance);
    };
    attendance.put = [](QString, Json) {
        return workerAvRefused<ApiResponse>(QStringLiteral("AV 考勤不支持此写入"));
    };
    refuseOtherWrites(attendance, QStringLiteral("AV 考勤不支持此写入"));
    m_attendance = std::make_shared<const WorkerManagementRepository>(WorkerManagementApi(attendance));

    const auto siteReads =
        workerAvReads({WorkersAvAreas::sites, canReadSites, workersActionRefused,
                       QStringLiteral("AV 尚未开放此打卡点请求"), attendanceSessionRequired},
                      scope, registry, client);
    const auto siteWriter = workerAvWriter(canReadSites, scope, registry, client, attendanceSessionRequired,
                                           workersActionRefused, workersActionRefused);
    ApiOperations sites;
    sites.rawGet = [siteReads](QString path, QueryParameters query) {
        return workerAvSiteRawGet(siteReads, std::move(path), std::move(query));
    };
    // The test for a settings object applies to raw reads only; a get of the settings path returns
    // its response without it.
    sites.get = [siteReads](QString path, QueryParameters query) {
        return workerAvGet(siteReads, std::move(path), std::move(query));
    };
    // Creating or changing a site needs attendance switched on besides the right itself. Reading
    // sites and auditing attendance do not ask for it.
    const Check mayCreate = both(canCreateSite, attendanceEnabled);
    const Check mayEdit = both(canEditSite, attendanceEnabled);
    sites.post = [siteWriter, mayCreate](QString path, Json data) {
        if (path != QLatin1String("/erp/worker/clock-site")) {
            return workerAvRefused<ApiResponse>(QStringLiteral("AV 不支持此新增"));
        }
        return workerAvWrite(
            siteWriter, false, QStringLiteral("/av/worker/clock-site"), [data] { return data; }, mayCreate);
    };
    sites.put = [siteWriter, mayEdit](QString path, Json data) {
        if (path != QLatin1String("/erp/worker/clock-site") &&
            path != QLatin1String("/erp/worker/factory-config")) {
            return workerAvRefused<ApiResponse>(QStringLiteral("AV 不支持此修改"));
        }
        QString target = path;
        // Replaces the four characters "/erp", which both paths let through above begin with:
        // "/erp/worker/clock-site" becomes "/av/worker/clock-site". A path added to that test must
        // begin the same way.
        target.replace(0, 4, QStringLiteral("/av"));
        return workerAvWrite(
            siteWriter, true, target, [data] { return data; }, mayEdit);
    };
    refuseOtherWrites(sites, QStringLiteral("AV 不支持此修改"));
    m_sites = std::make_shared<const DesktopWorkerClockSiteRepository>(DesktopWorkerClockSiteApi(sites));

    // The site form reads its project options here and nothing else.
    const QString onlyProjects = QStringLiteral("AV 打卡点仅支持项目候选");
    // The project options have an area of their own but no right of their own: whoever may read
    // the sites may read them.
    const auto projectReads = workerAvReads({WorkersAvAreas::siteProjects, canReadSites, workersActionRefused,
                                             onlyProjects, attendanceSessionRequired},
                                            scope, registry, client);
    ApiOperations projects;
    projects.get = [projectReads](QString path, QueryParameters query) {
        return workerAvGet(projectReads, std::move(path), std::move(query));
    };
    projects.rawGet = [onlyProjects](QString, QueryParameters) {
        return workerAvRefused<Json>(onlyProjects);
    };
    projects.post = [onlyProjects](QString, Json) { return workerAvRefused<ApiResponse>(onlyProjects); };
    projects.put = projects.post;
    refuseOtherWrites(projects, onlyProjects);
    m_siteProjects = std::make_shared<const WorkerManagementRepository>(WorkerManagementApi(projects));
}

AvWorkerAttendanceRepositories::~AvWorkerAttendanceRepositories() = default;

AvWorkerMemberRepositories::AvWorkerMemberRepositories(Check canAuditMembers, Check canEditProfiles,
                                                       Check canLeave, Check canReadAttendance,
                                                       Check canReadAudit, Check canReadProfiles,
                                                       ManagementDomainScope scope, SessionRegistry &registry,
                                                       ApiClient *client)
{
    // Makes one member repository and returns it with the adapter behind its reads. Capturing by
    // reference is fine because the lambda is used only inside this constructor; the operations
    // that outlive it capture copies.
    const auto reader = [&](const MemberReaderSpec &spec) {
        const auto reads =
            workerAvReads({WorkersAvAreas::members, spec.canRead, workersReadRefused,
                           QStringLiteral("AV 工人管理尚未接入此读取"), memberSessionRequired, true},
                          scope, registry, client);
        const auto writer = workerAvWriter(spec.canRead, scope, registry, client, memberSessionRequired,
                                           workersReadRefused, workersActionRefused);
        // Differs from the writer above only in its write refusal, so that a missing right to
        // leave is told in its own words.
        const auto leaveWriter = workerAvWriter(spec.canRead, scope, registry, client, memberSessionRequired,
                                                workersReadRefused, QStringLiteral("当前无权办理工人离场"));
        ApiOperations operations;
        operations.get = [reads](QString path, QueryParameters query) {
            return workerAvGet(reads, std::move(path), std::move(query));
        };
        operations.rawGet = [reads](QString path, QueryParameters query) {
            return workerAvRawGet(reads, std::move(path), std::move(query));
        };
        // The flags are copied because spec refers to a temporary of the call, which is gone by
        // the time the operations run.
        const bool allowAudit = spec.allowAudit;
        const bool profileWorkspace = spec.profileWorkspace;
        // The flag is tested together with the path, so the audit repository refuses a leave and
        // the profile repository refuses an audit, whatever rights the user holds.
        operations.post = [writer, leaveWriter, allowAudit, profileWorkspace, canAuditMembers,
                           canLeave](QString path, Json data) {
            if (allowAudit && path == QLatin1String("/erp/worker/members/audit")) {
                return workerAvWrite(
                    writer, false, QStringLiteral("/av/worker/members/audit"),
                    [data] { return avEntryAuditBody(data); }, canAuditMembers);
            }
            if (profileWorkspace && path == QLatin1String("/erp/worker/members/leave")) {
                return workerAvWrite(
                    leaveWriter, false, QStringLiteral("/av/worker/members/leave"), [data] { return data; },
                    canLeave);
            }
            return workerAvRefused<ApiResponse>(QStringLiteral("AV 工人管理尚未开放此提交"));
        };
        operations.put = [writer, profileWorkspace, canEditProfiles](QString path, Json data) {
            if (profileWorkspace && path == QLatin1String("/erp/worker/members/profile")) {
                return workerAvWrite(
                    writer, true, QStringLiteral("/av/worker/members/profile"),
                    [data] { return avWorkerProfileCommand(data); }, canEditProfiles);
            }
            return workerAvRefused<ApiResponse>(QStringLiteral("AV 工人管理尚未开放此维护"));
        };
        refuseOtherWrites(operations, QStringLiteral("AV 工人管理尚未开放此维护"));
        return std::make_pair(
            std::make_shared<const WorkerManagementRepository>(WorkerManagementApi(operations)),
            reads->adapter);
    };
    // The domain and realm first, then the scope: a set for a session that has moved on is useless.
    const auto audit = reader({canReadAudit, true, false});
    const std::optional<ManagementDomainScope> current = registry.managementDomainScope();
    // A registry without any scope counts as changed too.
    if (!current || !(*current == scope)) {
        throw StateError(workersSessionChanged);
    }
    m_audit = audit.first;
    m_profiles = reader({canReadProfiles, false, true}).first;
    // Attendance has no repository in this class; its read right is taken only to decide on the
    // menu item. The session check is borrowed from the audit reads.
    m_menu =
        std::make_shared<const AvMemberMenu>(audit.second, canReadAudit, canReadProfiles, canReadAttendance);
}

AvWorkerMemberRepositories::~AvWorkerMemberRepositories() = default;
