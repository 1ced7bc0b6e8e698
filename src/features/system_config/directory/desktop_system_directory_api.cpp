/*
 * Lists, edits, saves, deletes and exports the kinds of system directory (departments, posts,
 * notices, dictionary types and their data) through one API whose paths, filters and paging come
 * from the kind table. The API checks its input, joins the read right with the action's own and
 * sends through the shared requests object. Answers are checked against what was asked before they
 * are returned: page size, unique ids, the chosen dictionary type and the requested record. Copies
 * of the API and running coroutines share one constant state, so a request outlives the API object
 * it came from. The repository at the end fixes one kind for its callers.
 */
#include "features/system_config/directory/desktop_system_directory_api.h"

#include "core/async/completed_task.h"
#include "core/base_data/desktop_base_data_api.h"
#include "core/errors.h"
#include "core/files/path_segments.h"
#include "core/net/api_client.h"
#include "features/system_config/desktop_system_requests.h"
#include "features/system_config/directory/system_directory_kind_table.h"

#include <QtCore/QSet>

// The state held by every copy of the API and by each running coroutine through a shared pointer.
// It is constant after construction, so sharing needs no copying.
struct DesktopSystemDirectoryApi::Bound
{
    DesktopSystemDirectoryOperations given;
    DesktopSystemRequests requests;
};

namespace {

using K = SystemDirectoryKind;
using A = SystemDirectoryAction;
using Shared = std::shared_ptr<const DesktopSystemDirectoryApi::Bound>;

const QString readFailed = QStringLiteral("系统管理读取失败");
const QString writeFailed = QStringLiteral("系统管理操作失败");

// The kind's read right and the action's own.
DesktopSystemRequests::Right rightOf(const Shared &shared, K kind, A action)
{
    // The answer is worked out anew on each call, so the second question after a read sees rights
    // as they are then. Without an allowed function everything is refused. The lambda owns a share
    // of the state and can outlive the caller.
    return [shared, kind, action] {
        const auto &allowed = shared->given.allowed;
        return allowed && allowed(kind, A::read) && allowed(kind, action);
    };
}

void require(const Shared &shared, K kind, A action)
{
    shared->requests.require(rightOf(shared, kind, action));
}

QCoro::Task<Json> readOn(const Shared &shared, K kind, QString path, A action, QueryParameters query)
{
    // The shared pointer may come in by reference because this is no coroutine; rightOf takes the
    // copy that lasts through the request.
    return shared->requests.read(rightOf(shared, kind, action), std::move(path), std::move(query));
}

QList<Json> mapsOf(const Json &body, const char *member)
{
    // A body that is no object, or that lacks the member, is passed on as a null Json.
    return systemMaps(body.is_object() && body.contains(member) ? body[member] : Json());
}

QCoro::Task<SystemDirectoryPage> listOn(Shared shared, K kind, SystemAccessQuery query)
{
    const QueryParameters parameters = DesktopSystemDirectoryApi::query(kind, query);
    const Json body = co_await readOn(
        shared, kind, SystemDirectoryKindTable::base(kind) + QStringLiteral("/list"), A::read, parameters);
    // Paged kinds answer with "rows" and "total"; the others give the whole list under "data", and
    // its length serves as the total.
    const bool paged = SystemDirectoryKindTable::paged(kind);
    const QList<Json> items = mapsOf(body, paged ? "rows" : "data");
    SystemDirectoryPage page;
    page.rows.reserve(items.size());
    for (const Json &item : items) {
        page.rows.append(SystemDirectoryRecord(kind, item));
    }
    bool counted = true;
    // The total is read through its text form, and a text that is no number clears counted, which
    // fails the check below.
    page.total = paged ? systemId(body.is_object() && body.contains("total") ? body["total"] : Json())
                             .toLongLong(&counted)
                       : page.rows.size();
    QSet<QString> ids;
    for (const SystemDirectoryRecord &record : page.rows) {
        ids.insert(record.id());
    }
    // With a page size of 10, eleven rows are refused, and so is a total of 3 beside five rows.
    // Two rows with the same id leave a smaller set than list, which is refused too, since
    // selection and deletion go by id.
    if (!counted || page.total < page.rows.size() || (paged && query.size() < page.rows.size()) ||
        ids.size() != page.rows.size()) {
        throw FormatError(QStringLiteral("管理列表分页或身份异常"));
    }
    if (kind == K::dictionaryData) {
        // query() has already refused an empty dictType, so each row is compared with a real type.
        // One row of another type fails the whole page.
        const QString type = SystemAccessFilterMap::valueOf(query.filters(), QStringLiteral("dictType"));
        for (const SystemDirectoryRecord &record : page.rows) {
            if (record.text(QStringLiteral("dictType")) != type) {
                throw FormatError(QStringLiteral("字典数据不属于当前类型"));
            }
        }
    }
    if (kind == K::departments) {
        // The tree itself is dropped and the page keeps its flat rows; the call matters only for
        // an exception, which then fails the list.
        systemDepartmentTree(items);
    }
    co_return page;
}

QCoro::Task<QList<SystemTreeNode>> departmentsOn(Shared shared, K kind, A action, QString exclude)
{
    // Posts receive a ready-made tree from an endpoint of their own, and exclude has no effect on
    // them. The other kinds receive a flat list that is assembled into a tree below.
    if (kind == K::posts) {
        const Json body = co_await readOn(shared, kind, QStringLiteral("/system/post/deptTree"), action, {});
        QList<SystemTreeNode> roots;
        for (const Json &item : mapsOf(body, "data")) {
            roots.append(SystemTreeNode::fromJson(item));
        }
        co_return roots;
    }
    // An exclude of "101" asks for "/system/dept/list/exclude/101". A text of blanks alone is not
    // empty and is refused by pathId.
    const QString path = exclude.isEmpty() ? QStringLiteral("/system/dept/list")
                                           : QStringLiteral("/system/dept/list/exclude/") +
                                                 DesktopSystemDirectoryApi::pathId(exclude);
    const Json body = co_await readOn(shared, kind, path, action, {});
    co_return systemDepartmentTree(mapsOf(body, "data"));
}

// Returns its refusals as failed tasks instead of throwing, so callers meet all failures in one
// place, at the await.
QCoro::Task<QByteArray> exportOn(const Shared &shared, K kind, const SystemAccessQuery &query)
{
    // A kind without an export says so whatever the rights: it has no export right to ask.
    if (!SystemDirectoryKindTable::exportable(kind)) {
        return failedTask<QByteArray>(
            std::make_exception_ptr(StateError(QStringLiteral("当前页面不支持导出"))));
    }
    try {
        // Asked before the query is built, so a missing right is reported ahead of a bad filter.
        // The request asks again around the download.
        require(shared, kind, A::export_);
        return shared->requests.workbook(rightOf(shared, kind, A::export_),
                                         SystemDirectoryKindTable::base(kind) + QStringLiteral("/export"),
                                         DesktopSystemDirectoryApi::query(kind, query, true));
    } catch (...) {
        return failedTask<QByteArray>(std::current_exception());
    }
}

QCoro::Task<DesktopSystemDirectoryApi::Choices> choicesOn(Shared shared, A action)
{
    DesktopSystemDirectoryApi::Choices choices;
    // Both dictionaries are read one after the other under the notices' rights for the given
    // action. If either read fails, no choices are returned.
    const QStringList types{QStringLiteral("sys_notice_type"), QStringLiteral("sys_notice_status")};
    for (const QString &type : types) {
        const Json body =
            co_await readOn(shared, K::notices, QStringLiteral("/system/dict/data/type/") + type, action, {});
        QList<QPair<QString, QString>> entries;
        for (const Json &item : mapsOf(body, "data")) {
            // The stored value comes first and the label to show second.
            entries.append({systemDirectoryText(item, QStringLiteral("dictValue")),
                            systemDirectoryText(item, QStringLiteral("dictLabel"))});
        }
        choices.insert(type, entries);
    }
    co_return choices;
}

// Gathers what one form needs: the record when there is an id, then the lists to choose from. The
// parameters are taken by value because they must last across the awaits.
QCoro::Task<SystemDirectoryEditor> editorOn(Shared shared, K kind, QString id, QString parent)
{
    const A action = id.isEmpty() ? A::create : A::edit;
    // A new dictionary type or dictionary entry sends no request at all, so this is the only place
    // where its right is asked.
    require(shared, kind, action);
    SystemDirectoryEditor editor{SystemDirectoryForm(kind), {}, {}, {}};
    if (!id.isEmpty()) {
        const QString path =
            SystemDirectoryKindTable::base(kind) + QLatin1Char('/') + DesktopSystemDirectoryApi::pathId(id);
        const Json body = co_await readOn(shared, kind, path, action, {});
        editor.form = SystemDirectoryForm(
            kind, systemMap(body.is_object() && body.contains("data") ? body["data"] : Json()));
        // An answer for another record is refused here, as saving the form would otherwise
        // overwrite that record.
        if (editor.form.id() != id) {
            throw StateError(QStringLiteral("管理详情与当前记录不一致"));
        }
    }
    // For dictionary data the parent is the dictionary type that is open. An existing entry must
    // already belong to it: one of type "a" opened under "b" is refused. A new entry simply takes
    // it over.
    if (kind == K::dictionaryData) {
        if (parent.isEmpty()) {
            throw ArgumentError(QStringLiteral("dictType"), QStringLiteral("请先选择字典类型"));
        }
        if (!id.isEmpty() && editor.form.text(QStringLiteral("dictType")) != parent) {
            throw StateError(QStringLiteral("字典数据不属于当前类型"));
        }
        editor.form.setText(QStringLiteral("dictType"), parent);
        co_return editor;
    }
    if (kind == K::notices) {
        // The choices are read under the same create or edit right as the form, and that right is
        // asked once more before the editor is returned.
        editor.dictionaries = co_await choicesOn(shared, action);
        require(shared, kind, action);
        co_return editor;
    }
    // A dictionary type has nothing to choose from, so the form alone is enough.
    if (kind == K::dictionaryTypes) {
        co_return editor;
    }
    const QString parentKey = kind == K::departments ? QStringLiteral("parentId") : QStringLiteral("deptId");
    // The preselected parent fills only a new record; an existing one keeps the parent it was read
    // with.
    if (id.isEmpty() && !parent.isEmpty()) {
        editor.form.setText(parentKey, parent);
    }
    // Chosen before the co_await: GCC destroys both arms' temporaries of a conditional in a co_await's
    // operand, which frees the id's text under its other owners.
    const QString exclude = kind == K::departments ? id : QString();
    // A department being edited is left out of its own choices, so that it cannot become its own
    // parent. A new department has an empty id and gets the full list.
    editor.departments = co_await departmentsOn(shared, kind, action, exclude);
    const QString parentId = editor.form.text(parentKey);
    // With parentId "100" and an empty answer, the list becomes a single node "100" named by
    // parentName. No parent or the parent "0" gets no such node.
    if (kind == K::departments && editor.departments.isEmpty() && !parentId.isEmpty() &&
        parentId != QStringLiteral("0")) {
        // The current parent stays choosable when the service leaves it out.
        editor.departments = {
            SystemTreeNode{parentId, editor.form.text(QStringLiteral("parentName")), false, {}}};
    }
    // Leaders are chosen from the department's own users, so a department that has not been saved
    // yet has none to offer.
    if (kind == K::departments && !id.isEmpty()) {
        const Json body = co_await readOn(
            shared, kind, QStringLiteral("/system/user/list/dept/") + DesktopSystemDirectoryApi::pathId(id),
            action, {});
        for (const Json &user : mapsOf(body, "data")) {
            editor.leaders.append({systemDirectoryText(user, QStringLiteral("userId")),
                                   systemDirectoryText(user, QStringLiteral("userName"))});
        }
    }
    // The last question after everything is gathered, so an editor is not handed over on a right
    // lost in the meantime.
    require(shared, kind, action);
    co_return editor;
}

} // namespace

// The operations are kept whole for their allowed function, and their request and download
// functions are copied into the requests object. The texts leave writesByGet at false, so a GET
// passed to mutate() is refused.
DesktopSystemDirectoryApi::DesktopSystemDirectoryApi(DesktopSystemDirectoryOperations operations)
    : m_shared(std::make_shared<const Bound>(
          Bound{operations, DesktopSystemRequests(operations.operations, operations.download,
                                                  {changedMessage, readFailed, writeFailed,
                                                   QStringLiteral("不支持的管理操作")})}))
{}

DesktopSystemDirectoryApi DesktopSystemDirectoryApi::scoped(std::function<bool(Kind, Action)> allowed,
                                                            ManagementDomainScope scope, ApiClient &client)
{
    // The realm is checked before anything is bound to the client, so a session of another realm
    // gets no API.
    DesktopSystemRequests::requireManagement(client);
    DesktopSystemDirectoryOperations operations;
    operations.operations = ApiOperations::of(client, scope);
    operations.allowed = std::move(allowed);
    // The client's address becomes a weak pointer here; a download after the client is gone fails
    // with a StateError.
    operations.download = DesktopSystemRequests::scopedWorkbook(&client, scope);
    return DesktopSystemDirectoryApi(std::move(operations));
}

void DesktopSystemDirectoryApi::check(Kind kind, Action action) const
{
    // Throws directly, unlike the methods that return a task.
    require(m_shared, kind, action);
}

QCoro::Task<Json> DesktopSystemDirectoryApi::read(Kind kind, QString path, Action action,
                                                  QueryParameters query) const
{
    // The path goes out as given, so an id placed in it has to pass through pathId() first.
    return readOn(m_shared, kind, std::move(path), action, std::move(query));
}

QueryParameters DesktopSystemDirectoryApi::query(Kind kind, const SystemAccessQuery &query, bool exporting)
{
    // Validates the page as every list does.
    query.toJson();
    const QStringList &allowed = SystemDirectoryKindTable::filterKeys(kind);
    const SystemAccessFilters &filters = query.filters();
    // An unknown filter is refused and not dropped, since dropping it would return more records
    // than were asked for. This holds even when its value is empty.
    for (const auto &[key, value] : filters) {
        if (!allowed.contains(key)) {
            throw ArgumentError(QStringLiteral("filters"), QStringLiteral("不支持的查询条件"), key);
        }
    }
    const auto valueOf = [&filters](const char *key) {
        return SystemAccessFilterMap::valueOf(filters, QString::fromLatin1(key));
    };
    // The two department filters exclude each other for posts; either one alone is accepted.
    if (kind == K::posts && !valueOf("deptId").isEmpty() && !valueOf("belongDeptId").isEmpty()) {
        throw ArgumentError(QStringLiteral("deptId"), QStringLiteral("部门范围不能与筛选部门同时提交"));
    }
    if (kind == K::dictionaryData && valueOf("dictType").isEmpty()) {
        throw ArgumentError(QStringLiteral("dictType"), QStringLiteral("请先选择字典类型"));
    }
    const QString begin = valueOf("params[beginTime]");
    const QString end = valueOf("params[endTime]");
    // Either both bounds are set or neither. They are compared as text, so "2024-02-01" to
    // "2024-01-31" is refused, but whether each is a real date is not checked here.
    if (begin.isEmpty() != end.isEmpty() || (!begin.isEmpty() && begin > end)) {
        throw ArgumentError(QStringLiteral("params"), QStringLiteral("创建时间范围无效"));
    }
    QueryParameters parameters;
    // Departments come as one whole list and an export covers every match, so neither sends a
    // page.
    if (kind != K::departments && !exporting) {
        parameters.append({QStringLiteral("pageNum"), QString::number(query.pageNum())});
        parameters.append({QStringLiteral("pageSize"), QString::number(query.size())});
    }
    for (const auto &[key, value] : filters) {
        // An empty filter means no restriction and is left out of the request.
        if (!value.isEmpty()) {
            parameters.append({key, value});
        }
    }
    return parameters;
}

QCoro::Task<SystemDirectoryPage> DesktopSystemDirectoryApi::list(Kind kind, SystemAccessQuery query) const
{
    try {
        // The result is dropped: this call only validates, so that a bad query fails before the
        // list starts. listOn builds the parameters again for the request.
        DesktopSystemDirectoryApi::query(kind, query);
    } catch (...) {
        return failedTask<SystemDirectoryPage>(std::current_exception());
    }
    return listOn(m_shared, kind, std::move(query));
}

QCoro::Task<QList<SystemTreeNode>> DesktopSystemDirectoryApi::departments(Kind kind, Action action,
                                                                          QString exclude) const
{
    return departmentsOn(m_shared, kind, action, std::move(exclude));
}

QString DesktopSystemDirectoryApi::pathId(const QString &id)
{
    // The blank test trims, but the id is encoded as it came. Encoding keeps it within one path
    // segment: "a/b" becomes "a%2Fb".
    if (id.trimmed().isEmpty()) {
        throw ArgumentError(QStringLiteral("id"), QStringLiteral("缺少记录身份"), id);
    }
    return encodePathSegment(id, PathSegmentEncoding::uriComponent);
}

QCoro::Task<void> DesktopSystemDirectoryApi::remove(Kind kind, QStringList ids) const
{
    try {
        const QSet<QString> distinct(ids.cbegin(), ids.cend());
        // Refuses an empty selection and repeated ids, and allows only one department per call.
        if (ids.isEmpty() || distinct.size() != ids.size() || (kind == K::departments && ids.size() != 1)) {
            throw ArgumentError(QStringLiteral("ids"), QStringLiteral("删除记录无效"));
        }
        QStringList segments;
        for (const QString &id : std::as_const(ids)) {
            // Each id is encoded before joining, so the commas in the path can only be separators:
            // "1" and "2" end the path with "/1,2". One blank id fails the whole deletion before
            // anything is sent.
            segments.append(pathId(id));
        }
        return mutate(kind, Action::delete_, QStringLiteral("DELETE"),
                      SystemDirectoryKindTable::base(kind) + QLatin1Char('/') +
                          segments.join(QLatin1Char(',')));
    } catch (...) {
        return failedTask<void>(std::current_exception());
    }
}

QCoro::Task<void> DesktopSystemDirectoryApi::mutate(Kind kind, Action action, QString method, QString path,
                                                    std::optional<Json> body) const
{
    // Shared by save, remove and the cache refresh. The right is asked before sending and not
    // again afterwards.
    return m_shared->requests.write(rightOf(m_shared, kind, action), std::move(method), std::move(path),
                                    std::move(body));
}

QCoro::Task<QByteArray> DesktopSystemDirectoryApi::exportList(Kind kind, SystemAccessQuery query) const
{
    return exportOn(m_shared, kind, std::move(query));
}

QCoro::Task<void> DesktopSystemDirectoryApi::refreshDictionaryCache() const
{
    // The refresh is a DELETE request and needs the delete right on dictionary types besides the
    // read right.
    return mutate(K::dictionaryTypes, Action::delete_, QStringLiteral("DELETE"),
                  QStringLiteral("/system/dict/type/refreshCache"));
}

QCoro::Task<SystemDirectoryEditor> DesktopSystemDirectoryApi::editor(Kind kind, QString id,
                                                                     QString parent) const
{
    return editorOn(m_shared, kind, std::move(id), std::move(parent));
}

QCoro::Task<DesktopSystemDirectoryApi::Choices> DesktopSystemDirectoryApi::noticeChoices(Action action) const
{
    return choicesOn(m_shared, action);
}

QCoro::Task<void> DesktopSystemDirectoryApi::save(SystemDirectoryForm form) const
{
    try {
        Json body = form.toJson();
        // The id alone decides between update and creation, and with it both the right asked and
        // the HTTP method. The path is the same for both and carries no id.
        const bool existing = !form.id().isEmpty();
        return mutate(form.kind(), existing ? Action::edit : Action::create,
                      existing ? QStringLiteral("PUT") : QStringLiteral("POST"),
                      SystemDirectoryKindTable::base(form.kind()), std::move(body));
    } catch (...) {
        return failedTask<void>(std::current_exception());
    }
}

DesktopSystemDirectoryRepository::DesktopSystemDirectoryRepository(DesktopSystemDirectoryApi api,
                                                                   SystemDirectoryKind kind)
    : m_api(std::move(api))
    , m_kind(kind)
{}

QCoro::Task<SystemDirectoryPage> DesktopSystemDirectoryRepository::list(SystemAccessQuery query) const
{
    return m_api.list(m_kind, std::move(query));
}

QCoro::Task<void> DesktopSystemDirectoryRepository::remove(QStringList ids) const
{
    return m_api.remove(m_kind, std::move(ids));
}

QCoro::Task<SystemDirectoryEditor> DesktopSystemDirectoryRepository::editor(QString id, QString parent) const
{
    return m_api.editor(m_kind, std::move(id), std::move(parent));
}

QCoro::Task<void> DesktopSystemDirectoryRepository::save(SystemDirectoryForm form) const
{
    // The API saves under the form's own kind, so a form of another kind would reach that kind's
    // endpoint. It is refused here as a failed task before anything is sent.
    if (form.kind() != m_kind) {
        return failedTask<void>(
            std::make_exception_ptr(ArgumentError(QStringLiteral("form"), QStringLiteral("表单业务不一致"))));
    }
    return m_api.save(std::move(form));
}
