/*
 * Loads and changes the users and roles of system management through a set of replaceable
 * operations, and turns the JSON answers into typed pages, editors and choices. The public methods
 * hand over to coroutines in the anonymous namespace, which validate ids, build the path and body,
 * and send them through readOn, writeOn or downloadOn. Those helpers check the caller's rights
 * before the request and again after the answer. scoped() supplies operations that run over an
 * ApiClient held by a weak pointer. The last two members, read and write, pass straight to the
 * operations without these checks.
 */
#include "features/system_records/desktop_system_access_api.h"

#include "core/errors.h"
#include "core/files/desktop_excel_download.h"
#include "core/net/api_client.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <memory>

namespace {

using Ops = std::shared_ptr<const DesktopSystemAccessOperations>;
using K = SystemAccessKind;
using A = SystemAccessAction;
using RecordPage = SystemAccessPage<SystemAccessRecordPtr>;

// Needs the read right of the kind as well as the right for the action, so edit without read is
// refused. A missing allowed function refuses everything. The function is asked anew on each call,
// which is what lets the second check after an await notice a right that was withdrawn meanwhile.
void checkOn(const Ops &ops, K kind, A action)
{
    if (!ops->allowed || !ops->allowed(kind, A::read) || !ops->allowed(kind, action)) {
        throw StateError(DesktopSystemAccessApi::changedMessage);
    }
}

// Parses the trimmed text that systemId gives for the value, so " 200 " counts as 200. Text that
// is empty, not a whole number or beyond the range of int gives nullopt, which callers must tell
// apart from 0.
std::optional<int> wholeNumber(const Json &value)
{
    bool ok = false;
    const int number = systemId(value).trimmed().toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

// Turns each member of a query object into one parameter, with the value as systemId renders it.
QueryParameters parametersOf(const Json &object)
{
    QueryParameters parameters;
    for (auto it = object.begin(); it != object.end(); ++it) {
        parameters.append({JsonText::toQString(it.key()), systemId(it.value())});
    }
    return parameters;
}

// Tests for an object and for the key before the lookup, so an answer of an unexpected shape gives
// an empty string instead of an error at the lookup.
QString apiMemberText(const Json &object, const char *key)
{
    return object.is_object() && object.contains(key) ? systemId(object[key]) : QString();
}

// The same guarded lookup for nested data; a missing member comes back as null JSON, and the
// systemMap, systemMaps and systemIds conversions are applied to that.
Json apiMember(const Json &object, const char *key)
{
    return object.is_object() && object.contains(key) ? object[key] : Json();
}

// Reads one body and accepts it when its code is 0 or 200. The action names the right to check and
// may be stronger than read: the editors ask for edit or create although they just load data.
QCoro::Task<Json> readOn(Ops ops, K kind, QString path, A action = A::read, QueryParameters query = {})
{
    checkOn(ops, kind, action);
    QCoro::Task<Json> reading = ops->read(std::move(path), std::move(query));
    Json body = co_await std::move(reading);
    // The right may have gone while the request was under way; the body is then dropped before its
    // content or error text reaches the caller.
    checkOn(ops, kind, action);
    const std::optional<int> code = wholeNumber(apiMember(body, "code"));
    // A code that does not parse fails like a wrong one. A body with code 500 and a msg throws
    // that msg together with 500; without a msg the fixed text is used.
    if (!code || (*code != 0 && *code != 200)) {
        const QString message = apiMemberText(body, "msg");
        throw ApiException(message.isEmpty() ? QStringLiteral("系统管理读取失败") : message, std::nullopt,
                           code);
    }
    co_return body;
}

// Sends one change and returns the response once it reports success. Data left at its default goes
// out as null JSON, which suits calls that carry their arguments in the path.
QCoro::Task<ApiResponse> writeOn(Ops ops, K kind, A action, QString method, QString path, Json data = nullptr)
{
    checkOn(ops, kind, action);
    QCoro::Task<ApiResponse> writing = ops->write(std::move(method), std::move(path), std::move(data));
    ApiResponse response = co_await std::move(writing);
    // The server's failure is reported ahead of the second rights check, so its message is not
    // hidden by a change of rights.
    if (!response.success) {
        throw ApiException(response.message.isEmpty() ? QStringLiteral("系统管理操作失败") : response.message,
                           std::nullopt, response.code);
    }
    // By now the server has reported success, so a StateError from this check does not mean that
    // the change was left undone. Callers should reload rather than assume the old state.
    checkOn(ops, kind, action);
    co_return response;
}

SystemAccessRecordPtr recordOf(K kind, const Json &row)
{
    if (kind == K::users) {
        return std::make_shared<const SystemUser>(row);
    }
    return std::make_shared<const SystemRole>(row);
}

// Builds a page and rejects one that contradicts itself, using the caller's failure text. Ids must
// be unique within the page, since a repeated id would make two rows stand for one record.
RecordPage pageOf(const Json &body, K kind, int size, const QString &failure)
{
    RecordPage page;
    QSet<QString> ids;
    for (const Json &row : systemMaps(apiMember(body, "rows"))) {
        SystemAccessRecordPtr record = recordOf(kind, row);
        if (ids.contains(record->id())) {
            throw FormatError(failure);
        }
        ids.insert(record->id());
        page.rows.append(std::move(record));
    }
    bool ok = false;
    const qint64 total = systemId(apiMember(body, "total")).trimmed().toLongLong(&ok);
    // The total covers all pages, so it may exceed the rows but not fall below them. With size 10,
    // 10 rows and total 35 pass, as do 0 rows and total 35; 10 rows with total 8 fail, and so do
    // 11 rows with any total.
    if (!ok || total < page.rows.size() || page.rows.size() > size) {
        throw FormatError(failure);
    }
    page.total = total;
    return page;
}

// The query is held by value in the coroutine, because its size is needed again after the await to
// bound the page that came back.
QCoro::Task<RecordPage> listOn(Ops ops, K kind, SystemAccessQuery query)
{
    const QueryParameters parameters = parametersOf(query.toJson());
    QCoro::Task<Json> reading = readOn(
        ops, kind, DesktopSystemAccessApi::basePath(kind) + QStringLiteral("/list"), A::read, parameters);
    const Json body = co_await std::move(reading);
    co_return pageOf(body, kind, query.size(), QStringLiteral("系统管理分页记录异常"));
}

// Loads the tree under the read right for users; userEditorOn runs it as its second request.
QCoro::Task<QList<SystemTreeNode>> departmentsOn(Ops ops)
{
    QCoro::Task<Json> reading = readOn(ops, K::users, QStringLiteral("/system/user/deptTree"));
    const Json body = co_await std::move(reading);
    co_return SystemAccessIds::tree(apiMember(body, "data"));
}

QList<SystemChoice> postsOf(const Json &list)
{
    QList<SystemChoice> posts;
    for (const Json &post : systemMaps(list)) {
        posts.append(SystemAccessIds::postChoice(post));
    }
    return posts;
}

QCoro::Task<QList<SystemChoice>> postsOn(Ops ops, QString departmentId)
{
    QCoro::Task<Json> reading = readOn(ops, K::users, QStringLiteral("/system/post/optionselect"), A::read,
                                       {{QStringLiteral("deptId"), departmentId}});
    const Json body = co_await std::move(reading);
    co_return postsOf(apiMember(body, "data"));
}

// Collects what the user form needs from two requests, the detail and then the department tree. An
// empty id means a new user: the path then ends in a slash with no id, the right asked for is
// create, and the form starts from its defaults.
QCoro::Task<SystemUserEditor> userEditorOn(Ops ops, QString userId)
{
    const bool existing = !userId.isEmpty();
    const QString path =
        QStringLiteral("/system/user/") + (existing ? SystemAccessIds::id(userId) : QString());
    QCoro::Task<Json> reading = readOn(ops, K::users, path, existing ? A::edit : A::create);
    const Json body = co_await std::move(reading);
    const Json detail = systemMap(apiMember(body, "data"));
    QCoro::Task<QList<SystemTreeNode>> loadingTree = departmentsOn(ops);
    QList<SystemTreeNode> departments = co_await std::move(loadingTree);

    SystemUserEditor editor;
    editor.form =
        existing ? SystemUserForm::fromJson(systemMap(apiMember(detail, "user"))) : SystemUserForm();
    // Guards against editing the wrong record: if 12 was asked for and the detail describes 13,
    // nothing is returned. For a new user both sides are empty.
    if (editor.form.id != userId) {
        throw StateError(QStringLiteral("用户详情与当前记录不一致"));
    }
    // The held roles and posts arrive beside the user object, so they are merged into what
    // fromJson has already filled in, without duplicates.
    if (existing) {
        for (const QString &id : systemIds(apiMember(detail, "roleIds"))) {
            systemAddUnique(editor.form.roleIds, id);
        }
        for (const QString &id : systemIds(apiMember(detail, "postIds"))) {
            systemAddUnique(editor.form.postIds, id);
        }
    }
    // Every role on offer, and those the user holds that the general list leaves out.
    QList<QPair<QString, Json>> roles;
    // Keeps one entry per roleId in order of first appearance. With replace a later entry takes
    // over the existing place; without it the earlier entry stands.
    const auto put = [&roles](const Json &role, bool replace) {
        const QString id = apiMemberText(role, "roleId");
        for (auto &entry : roles) {
            if (entry.first == id) {
                if (replace) {
                    entry.second = role;
                }
                return;
            }
        }
        roles.append({id, role});
    };
    for (const Json &role : systemMaps(apiMember(detail, "roles"))) {
        put(role, true);
    }
    // Roles from the user object are added without replacing. If the general list has 2 and 3 and
    // the user holds 3 and 5, the result is 2, 3, 5, with 3 as the general list describes it.
    const Json user = apiMember(detail, "user");
    if (user.is_object() && user.contains("roles") && user["roles"].is_array()) {
        for (const Json &role : systemMaps(user["roles"])) {
            put(role, false);
        }
    }
    for (const auto &entry : roles) {
        editor.roles.append(SystemAccessIds::roleChoice(entry.second));
    }
    editor.posts = postsOf(apiMember(detail, "posts"));
    editor.departments = std::move(departments);
    co_return editor;
}

// Loads a role form and the tree that goes with it: menus for ordinary editing, departments when
// dataScope is set. A data scope belongs to an existing role, so an empty id is refused before any
// request.
QCoro::Task<SystemRoleEditor> roleEditorOn(Ops ops, QString roleId, bool dataScope)
{
    const bool existing = !roleId.isEmpty();
    if (dataScope && !existing) {
        throw ArgumentError(QStringLiteral("roleId"), QStringLiteral("记录身份无效"));
    }
    const A action = existing ? A::edit : A::create;
    SystemRoleEditor editor;
    QString segment;
    if (existing) {
        // The segment stays empty for a new role. Both paths below that append it are reached with
        // an existing role alone, as dataScope without an id has already thrown.
        segment = SystemAccessIds::mutableId(roleId);
        QCoro::Task<Json> reading = readOn(ops, K::roles, QStringLiteral("/system/role/") + segment, action);
        const Json body = co_await std::move(reading);
        editor.form = SystemRoleForm::fromJson(systemMap(apiMember(body, "data")));
    }
    // As with users, a detail for another role must not end up in the form, since saving it would
    // write to that other id.
    if (editor.form.roleId != roleId) {
        throw StateError(QStringLiteral("角色详情与当前记录不一致"));
    }
    QString treePath;
    if (dataScope) {
        treePath = QStringLiteral("/system/role/deptTree/") + segment;
    } else if (existing) {
        treePath = QStringLiteral("/system/menu/roleMenuTreeselect/") + segment;
    } else {
        treePath = QStringLiteral("/system/menu/treeselect");
    }
    QCoro::Task<Json> readingTree = readOn(ops, K::roles, treePath, action);
    const Json body = co_await std::move(readingTree);
    // The two answers differ in shape. For an existing role, data is an object holding the tree
    // under depts or menus along with checkedKeys; for a new one, data is the tree itself and no
    // keys are checked.
    if (existing) {
        const Json data = systemMap(apiMember(body, "data"));
        editor.tree = SystemAccessIds::tree(apiMember(data, dataScope ? "depts" : "menus"));
        editor.checkedKeys = systemIds(apiMember(data, "checkedKeys"));
    } else {
        editor.tree = SystemAccessIds::tree(apiMember(body, "data"));
    }
    co_return editor;
}

// Creates or updates depending on whether the form has an id. The mutableId call serves as a check
// here, and its result is not used.
QCoro::Task<void> saveUserOn(Ops ops, SystemUserForm form, QString currentUserId)
{
    const bool editing = !form.id.isEmpty();
    if (editing) {
        SystemAccessIds::mutableId(form.id);
    }
    // The flag is true when users edit their own account. Testing editing first keeps a new user,
    // whose id is empty, from matching an empty currentUserId.
    const Json body = form.toJson(editing && form.id == currentUserId);
    QCoro::Task<ApiResponse> writing = writeOn(ops, K::users, editing ? A::edit : A::create,
                                               editing ? QStringLiteral("PUT") : QStringLiteral("POST"),
                                               QStringLiteral("/system/user"), body);
    co_await std::move(writing);
}

// Three cases result: a new role is a POST to /system/role, an existing one a PUT to the same
// path, and a data scope a PUT to /system/role/dataScope. A data scope without a role id throws
// before anything is sent.
QCoro::Task<void> saveRoleOn(Ops ops, SystemRoleForm form, bool dataScope)
{
    const bool editing = !form.roleId.isEmpty();
    if (editing) {
        SystemAccessIds::mutableId(form.roleId);
    } else if (dataScope) {
        throw ArgumentError(QStringLiteral("roleId"), QStringLiteral("缺少角色身份"));
    }
    const Json body = form.toJson();
    const QString path =
        dataScope ? QStringLiteral("/system/role/dataScope") : QStringLiteral("/system/role");
    QCoro::Task<ApiResponse> writing =
        writeOn(ops, K::roles, editing ? A::edit : A::create,
                editing || dataScope ? QStringLiteral("PUT") : QStringLiteral("POST"), path, body);
    co_await std::move(writing);
}

// Deletes a batch in one request: users 7 and 9 become DELETE /system/user/7,9.
QCoro::Task<void> removeOn(Ops ops, K kind, QStringList ids)
{
    SystemAccessIds::ids(ids);
    QStringList segments;
    for (const QString &id : ids) {
        segments.append(SystemAccessIds::id(id));
    }
    // One protected id refuses the whole batch, so the other records are not deleted either.
    if (ids.contains(QStringLiteral("1"))) {
        throw StateError(SystemAccessIds::protectedMessage);
    }
    QCoro::Task<ApiResponse> writing =
        writeOn(ops, kind, A::delete_, QStringLiteral("DELETE"),
                DesktopSystemAccessApi::basePath(kind) + QLatin1Char('/') + segments.join(QLatin1Char(',')));
    co_await std::move(writing);
}

// Accepts the status texts "0" and "1" and nothing else. The id goes under userId or roleId
// according to the kind, while the rest of the request is the same for both.
QCoro::Task<void> changeStatusOn(Ops ops, K kind, QString id, QString status)
{
    SystemAccessIds::mutableId(id);
    if (status != QStringLiteral("0") && status != QStringLiteral("1")) {
        throw ArgumentError(QStringLiteral("status"), QStringLiteral("无效状态"), status);
    }
    Json body = Json::object();
    body[kind == K::users ? "userId" : "roleId"] = JsonText::toStd(id);
    body["status"] = JsonText::toStd(status);
    QCoro::Task<ApiResponse> writing =
        writeOn(ops, kind, A::edit, QStringLiteral("PUT"),
                DesktopSystemAccessApi::basePath(kind) + QStringLiteral("/changeStatus"), body);
    co_await std::move(writing);
}

QCoro::Task<void> resetPasswordOn(Ops ops, QString userId, QString password)
{
    SystemAccessIds::mutableId(userId);
    // The password rule is the form's own, applied before any request. The error carries the
    // reason but not the rejected password.
    if (const std::optional<QString> error = SystemUserForm::passwordError(password)) {
        throw ArgumentError(QStringLiteral("password"), *error);
    }
    Json body = Json::object();
    body["userId"] = JsonText::toStd(userId);
    body["password"] = JsonText::toStd(password);
    // ENCRYPTED_PUT is no HTTP method but a marker that the write operation must understand; the
    // one built in scoped() maps it to putEncrypted. Sending a plain PUT here would bypass that
    // route.
    QCoro::Task<ApiResponse> writing =
        writeOn(ops, K::users, A::resetPassword, QStringLiteral("ENCRYPTED_PUT"),
                QStringLiteral("/system/user/resetPwd"), std::move(body));
    co_await std::move(writing);
}

// Loads the roles for assignment to one user. It asks for the edit right, as saveUserRolesOn does,
// and refuses an answer about a different user.
QCoro::Task<SystemUserRoles> userRolesOn(Ops ops, QString userId)
{
    const QString segment = SystemAccessIds::mutableId(userId);
    QCoro::Task<Json> reading =
        readOn(ops, K::users, QStringLiteral("/system/user/authRole/") + segment, A::edit);
    const Json body = co_await std::move(reading);
    const Json data = systemMap(apiMember(body, "data"));
    SystemUserRoles result;
    result.user = std::make_shared<const SystemUser>(systemMap(apiMember(data, "user")));
    if (result.user->id() != userId) {
        throw StateError(QStringLiteral("授权用户与当前记录不一致"));
    }
    for (const Json &role : systemMaps(apiMember(data, "roles"))) {
        result.roles.append(SystemAccessIds::roleChoice(role));
    }
    co_return result;
}

// Sends the ids in the query of the path and leaves the body null. Roles 2 and 3 are joined to
// "2,3" before SystemAccessIds::query builds the path.
QCoro::Task<void> saveUserRolesOn(Ops ops, QString userId, QStringList roleIds)
{
    SystemAccessIds::mutableId(userId);
    SystemAccessIds::ids(roleIds, true);
    const QString path = SystemAccessIds::query(
        QStringLiteral("/system/user/authRole"),
        {{QStringLiteral("userId"), userId}, {QStringLiteral("roleIds"), roleIds.join(QLatin1Char(','))}});
    QCoro::Task<ApiResponse> writing = writeOn(ops, K::users, A::edit, QStringLiteral("PUT"), path);
    co_await std::move(writing);
}

// Lists the users who have the role or, with allocated false, those who do not. Rights are checked
// as editing a role, yet the rows are parsed as users, hence the two different kinds.
QCoro::Task<RecordPage> roleUsersOn(Ops ops, QString roleId, SystemAccessQuery query, bool allocated)
{
    SystemAccessIds::mutableId(roleId);
    QueryParameters parameters = parametersOf(query.toJson());
    parameters.append({QStringLiteral("roleId"), roleId});
    const QString path = QStringLiteral("/system/role/authUser/") +
                         (allocated ? QStringLiteral("allocatedList") : QStringLiteral("unallocatedList"));
    QCoro::Task<Json> reading = readOn(ops, K::roles, path, A::edit, parameters);
    const Json body = co_await std::move(reading);
    co_return pageOf(body, K::users, query.size(), QStringLiteral("授权用户分页记录异常"));
}

// Adds the users to the role when select is true and takes them away when it is false, the
// counterpart to the two lists of roleUsersOn.
QCoro::Task<void> assignUsersOn(Ops ops, QString roleId, QStringList userIds, bool select)
{
    SystemAccessIds::mutableId(roleId);
    SystemAccessIds::ids(userIds);
    const QString path = SystemAccessIds::query(
        QStringLiteral("/system/role/authUser/") +
            (select ? QStringLiteral("selectAll") : QStringLiteral("cancelAll")),
        {{QStringLiteral("roleId"), roleId}, {QStringLiteral("userIds"), userIds.join(QLatin1Char(','))}});
    QCoro::Task<ApiResponse> writing = writeOn(ops, K::roles, A::edit, QStringLiteral("PUT"), path);
    co_await std::move(writing);
}

// Checks rights on both sides of the download, so bytes that arrive after the right was withdrawn
// are not handed out.
QCoro::Task<QByteArray> downloadOn(Ops ops, K kind, A action, QString path, Json parameters)
{
    checkOn(ops, kind, action);
    QCoro::Task<QByteArray> downloading = ops->download(std::move(path), std::move(parameters));
    QByteArray bytes = co_await std::move(downloading);
    checkOn(ops, kind, action);
    co_return bytes;
}

QCoro::Task<QByteArray> exportOn(Ops ops, K kind, SystemAccessQuery query)
{
    checkOn(ops, kind, A::export_);
    Json parameters = query.toJson();
    // The filters stay but the paging goes, so the export request is not tied to the page on show.
    parameters.erase("pageNum");
    parameters.erase("pageSize");
    QCoro::Task<QByteArray> downloading =
        downloadOn(ops, kind, A::export_, DesktopSystemAccessApi::basePath(kind) + QStringLiteral("/export"),
                   parameters);
    co_return co_await std::move(downloading);
}

// Uploads a user workbook and returns the server's message as the result. It makes its own checks
// because uploads do not pass through writeOn.
QCoro::Task<QString> importOn(Ops ops, QString filePath, bool updateSupport)
{
    checkOn(ops, K::users, A::importUsers);
    const QString lower = filePath.toLower();
    // The test is on the lower-case name, so "Users.XLSX" passes. It looks at the ending alone;
    // the content is left to the server.
    if (!lower.endsWith(QStringLiteral(".xls")) && !lower.endsWith(QStringLiteral(".xlsx"))) {
        throw ArgumentError(QStringLiteral("file"), QStringLiteral("请选择 Excel 文件"), filePath);
    }
    QCoro::Task<ApiResponse> uploading =
        ops->upload(QStringLiteral("/system/user/importData?updateSupport=") +
                        (updateSupport ? QStringLiteral("true") : QStringLiteral("false")),
                    filePath);
    const ApiResponse response = co_await std::move(uploading);
    if (!response.success) {
        throw ApiException(response.message, std::nullopt, response.code);
    }
    checkOn(ops, K::users, A::importUsers);
    co_return response.message;
}

// The template belongs to the import, so it needs the import right rather than the export right.
QCoro::Task<QByteArray> templateOn(Ops ops)
{
    QCoro::Task<QByteArray> downloading = downloadOn(
        ops, K::users, A::importUsers, QStringLiteral("/system/user/importTemplate"), Json::object());
    co_return co_await std::move(downloading);
}

// The client's own calls, bound to the scope; a client that went away fails as a state error.
ApiClient &clientOf(const QPointer<ApiClient> &client)
{
    if (!client) {
        throw StateError(QStringLiteral("The API client is no longer available."));
    }
    return *client;
}

// Being a coroutine, it reports a vanished client through its task, when that is awaited, and not
// at the call.
QCoro::Task<QByteArray> downloadWith(QPointer<ApiClient> client, ManagementDomainScope scope, QString path,
                                     Json parameters)
{
    ApiClient &sender = clientOf(client);
    co_return co_await downloadDesktopExcelOnce(std::move(path), std::move(parameters), true,
                                                std::move(scope), {}, &sender);
}

} // namespace

// The operations become constant and shared. Each coroutine receives its own shared pointer, so a
// running task stays valid after this object is gone.
DesktopSystemAccessApi::DesktopSystemAccessApi(DesktopSystemAccessOperations operations)
    : m_operations(std::make_shared<const DesktopSystemAccessOperations>(std::move(operations)))
{}

// Binds the operations to one management client and one scope; a client of another realm is
// refused at once. The client is not owned: if it is destroyed, later calls fail with a
// StateError.
DesktopSystemAccessApi
DesktopSystemAccessApi::scoped(ApiClient &client, ManagementDomainScope scope,
                               std::function<bool(SystemAccessKind, SystemAccessAction)> allowed)
{
    if (client.realm() != SessionRealm::management) {
        throw ArgumentError(QStringLiteral("client"), QStringLiteral("系统管理需要管理端会话"));
    }
    const QPointer<ApiClient> pointer(&client);
    DesktopSystemAccessOperations operations;
    // This lambda is no coroutine, so a missing client throws at the call itself. Inside readOn
    // that still ends up in readOn's task; through the public read it reaches the caller directly.
    operations.read = [pointer, scope](QString path, QueryParameters query) {
        return clientOf(pointer).getRawMap(std::move(path), {}, std::move(query), scope);
    };
    // Maps the method text to a client call. An unknown method throws before anything is sent, so
    // a new one needs a branch here.
    operations.write = [pointer, scope](QString method, QString path, Json body) -> QCoro::Task<ApiResponse> {
        ApiClient &api = clientOf(pointer);
        if (method == QStringLiteral("POST")) {
            return api.post(std::move(path), std::move(body), scope);
        }
        if (method == QStringLiteral("PUT")) {
            return api.put(std::move(path), std::move(body), scope);
        }
        if (method == QStringLiteral("DELETE")) {
            return api.del(std::move(path), std::move(body), scope);
        }
        if (method == QStringLiteral("ENCRYPTED_PUT")) {
            return api.putEncrypted(std::move(path), systemMap(body), scope);
        }
        throw ArgumentError(QStringLiteral("method"), QStringLiteral("不支持的系统管理操作"), method);
    };
    operations.allowed = std::move(allowed);
    operations.download = [pointer, scope](QString path, Json parameters) {
        return downloadWith(pointer, scope, std::move(path), std::move(parameters));
    };
    operations.upload = [pointer, scope](QString path, QString filePath) {
        // The name is taken before filePath is moved. Within the call below the order in which
        // arguments are evaluated is not fixed, and the path might already be empty.
        const QString name = QFileInfo(filePath).fileName();
        return clientOf(pointer).postMultipart(std::move(path), std::move(filePath), QStringLiteral("file"),
                                               name, scope);
    };
    return DesktopSystemAccessApi(std::move(operations));
}

QString DesktopSystemAccessApi::basePath(SystemAccessKind kind)
{
    return kind == K::users ? QStringLiteral("/system/user") : QStringLiteral("/system/role");
}

void DesktopSystemAccessApi::check(SystemAccessKind kind, SystemAccessAction action) const
{
    checkOn(m_operations, kind, action);
}

// The same rule as checkOn, answered as a bool for callers that want to ask without catching an
// error; the two must stay in step.
bool DesktopSystemAccessApi::allows(SystemAccessKind kind, SystemAccessAction action) const
{
    return m_operations->allowed && m_operations->allowed(kind, A::read) &&
           m_operations->allowed(kind, action);
}

QCoro::Task<RecordPage> DesktopSystemAccessApi::list(SystemAccessKind kind, SystemAccessQuery query) const
{
    return listOn(m_operations, kind, std::move(query));
}

QCoro::Task<QList<SystemTreeNode>> DesktopSystemAccessApi::departments() const
{
    return departmentsOn(m_operations);
}

QCoro::Task<QList<SystemChoice>> DesktopSystemAccessApi::posts(QString departmentId) const
{
    return postsOn(m_operations, std::move(departmentId));
}

QCoro::Task<SystemUserEditor> DesktopSystemAccessApi::userEditor(QString userId) const
{
    return userEditorOn(m_operations, std::move(userId));
}

QCoro::Task<SystemRoleEditor> DesktopSystemAccessApi::roleEditor(QString roleId, bool dataScope) const
{
    return roleEditorOn(m_operations, std::move(roleId), dataScope);
}

QCoro::Task<void> DesktopSystemAccessApi::saveUser(SystemUserForm form, QString currentUserId) const
{
    return saveUserOn(m_operations, std::move(form), std::move(currentUserId));
}

QCoro::Task<void> DesktopSystemAccessApi::saveRole(SystemRoleForm form, bool dataScope) const
{
    return saveRoleOn(m_operations, std::move(form), dataScope);
}

QCoro::Task<void> DesktopSystemAccessApi::remove(SystemAccessKind kind, QStringList ids) const
{
    return removeOn(m_operations, kind, std::move(ids));
}

QCoro::Task<void> DesktopSystemAccessApi::changeStatus(SystemAccessKind kind, QString id,
                                                       QString status) const
{
    return changeStatusOn(m_operations, kind, std::move(id), std::move(status));
}

QCoro::Task<void> DesktopSystemAccessApi::resetPassword(QString userId, QString password) const
{
    return resetPasswordOn(m_operations, std::move(userId), std::move(password));
}

QCoro::Task<SystemUserRoles> DesktopSystemAccessApi::userRoles(QString userId) const
{
    return userRolesOn(m_operations, std::move(userId));
}

QCoro::Task<void> DesktopSystemAccessApi::saveUserRoles(QString userId, QStringList roleIds) const
{
    return saveUserRolesOn(m_operations, std::move(userId), std::move(roleIds));
}

QCoro::Task<RecordPage> DesktopSystemAccessApi::roleUsers(QString roleId, SystemAccessQuery query,
                                                          bool allocated) const
{
    return roleUsersOn(m_operations, std::move(roleId), std::move(query), allocated);
}

QCoro::Task<void> DesktopSystemAccessApi::assignUsers(QString roleId, QStringList userIds, bool select) const
{
    return assignUsersOn(m_operations, std::move(roleId), std::move(userIds), select);
}

QCoro::Task<QByteArray> DesktopSystemAccessApi::exportList(SystemAccessKind kind,
                                                           SystemAccessQuery query) const
{
    return exportOn(m_operations, kind, std::move(query));
}

QCoro::Task<QString> DesktopSystemAccessApi::importUsers(QString filePath, bool updateSupport) const
{
    return importOn(m_operations, std::move(filePath), updateSupport);
}

QCoro::Task<QByteArray> DesktopSystemAccessApi::importTemplate() const
{
    return templateOn(m_operations);
}

// Returns the raw body: neither rights nor the code member are examined, so the caller must do
// both.
QCoro::Task<Json> DesktopSystemAccessApi::read(QString path, QueryParameters query) const
{
    return m_operations->read(std::move(path), std::move(query));
}

// Leaves the rights and the success flag of the response to the caller. With the operations from
// scoped(), method must be POST, PUT, DELETE or ENCRYPTED_PUT.
QCoro::Task<ApiResponse> DesktopSystemAccessApi::write(QString method, QString path, Json body) const
{
    return m_operations->write(std::move(method), std::move(path), std::move(body));
}
