/*
 * Turns menu operations into checked requests and the answers into records, trees and forms.
 * Arguments are judged first, then the rights, then the request goes out; a read asks for the
 * rights again before it looks at the envelope. The repository combines such calls for the
 * controller: an editor is one optional detail read followed by the full list, from which the
 * possible parents are made. Checked operations, made by scoped(), repeat the rights test inside
 * the operations themselves.
 */
#include "features/system_config/menus/desktop_system_menu_api.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/net/checked_api_operations.h"

#include <QtCore/QSet>
#include <QtCore/QUrl>

#include <climits>

namespace {

const QString menuReadFailed = QStringLiteral("菜单读取失败");
const QString menuWriteFailed = QStringLiteral("菜单操作失败");
const QString invalidSelection = QStringLiteral("请选择有效的菜单");

// A read's envelope: its "code" as text must be 0 or 200; else the service's "msg" (or the fallback)
// with the code when it parsed.
void ensureRead(const Json &body)
{
    // An empty or non-numeric code leaves `parsed` false, so an envelope without a code is refused
    // as well. The text is trimmed first, so " 200 " passes.
    bool parsed = false;
    const qlonglong code =
        JsonText::textOrEmpty(Envelope::member(body, "code")).trimmed().toLongLong(&parsed);
    if (parsed && (code == 0 || code == 200)) {
        return;
    }
    // The clamp keeps a large code from wrapping in the cast: 3000000000 is reported as
    // 2147483647. A code that did not parse is left out of the exception.
    throw ApiException(Envelope::message(Envelope::member(body, "msg"), menuReadFailed), std::nullopt,
                       parsed ? std::optional<int>(int(qBound(qlonglong(INT_MIN), code, qlonglong(INT_MAX))))
                              : std::nullopt);
}

} // namespace

DesktopSystemMenuApi::DesktopSystemMenuApi(ApiOperations operations, Allowed allowed)
    : m_operations(std::move(operations))
    , m_allowed(std::move(allowed))
{}

DesktopSystemMenuApi DesktopSystemMenuApi::scoped(Allowed allowed, ManagementDomainScope scope,
                                                  ApiClient &client)
{
    if (client.realm() != SessionRealm::management) {
        throw ArgumentError(QStringLiteral("client"), QStringLiteral("菜单管理需要管理端会话"));
    }
    // Each predicate keeps its own copy of `allowed` and asks it when called, so a right lost
    // later is noticed. An empty function counts as no right.
    const auto right = [allowed](SystemMenuAction action) {
        return [allowed, action] { return allowed && allowed(action); };
    };
    ApiOperationChecks checks{right(SystemMenuAction::read), right(SystemMenuAction::create),
                              right(SystemMenuAction::edit), right(SystemMenuAction::delete_)};
    // The predicates hold copies by now, which is why `allowed` itself can be moved into the
    // result.
    return DesktopSystemMenuApi(
        checkedApiOperations(ApiOperations::of(client, std::move(scope)), std::move(checks), changedMessage),
        std::move(allowed));
}

DesktopSystemMenuApi DesktopSystemMenuApi::scoped(Allowed allowed, ManagementDomainScope scope)
{
    return scoped(std::move(allowed), std::move(scope), ApiClient::forRealm(SessionRealm::management));
}

void DesktopSystemMenuApi::check(SystemMenuAction action) const
{
    // Testing the function first makes an absent check a refusal with the usual StateError instead
    // of std::bad_function_call.
    if (!m_allowed || !m_allowed(SystemMenuAction::read) || !m_allowed(action)) {
        throw StateError(changedMessage);
    }
}

QString DesktopSystemMenuApi::idSegment(const QString &id)
{
    // Trimming serves only the test; the id is encoded as given, so " 7" becomes "%207". A comma
    // is refused because remove() joins segments with commas, and one id would read as two.
    const QString trimmed = id.trimmed();
    if (trimmed.isEmpty() || trimmed == QStringLiteral("0") || id.contains(QLatin1Char(','))) {
        throw ArgumentError(QStringLiteral("id"), QStringLiteral("菜单身份无效"), id);
    }
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QCoro::Task<QList<SystemMenuRecord>> DesktopSystemMenuApi::list(SystemMenuAction action, QString name,
                                                                QString status) const
{
    if (!status.isEmpty() && status != QStringLiteral("0") && status != QStringLiteral("1")) {
        throw ArgumentError(QStringLiteral("status"), QStringLiteral("菜单状态无效"), status);
    }
    QueryParameters query;
    if (!name.isEmpty()) {
        query.append({QStringLiteral("menuName"), name});
    }
    if (!status.isEmpty()) {
        query.append({QStringLiteral("status"), status});
    }
    check(action);
    const ApiOperations operations = m_operations;
    const Json body = co_await operations.rawGet(QStringLiteral("/system/menu/list"), std::move(query));
    check(action);
    ensureRead(body);
    QList<SystemMenuRecord> records;
    for (const Json &row : systemMaps(body.contains("data") ? body.at("data") : Json())) {
        records.append(SystemMenuRecord(row));
    }
    // The tree is thrown away: building it is the test that the rows form one, and its exception
    // ends the read. Filtered lists pass through it too.
    systemMenuTree(records);
    co_return records;
}

QCoro::Task<SystemMenuRecord> DesktopSystemMenuApi::detail(QString id) const
{
    const QString path = QStringLiteral("/system/menu/") + idSegment(id);
    check(SystemMenuAction::edit);
    const ApiOperations operations = m_operations;
    const Json body = co_await operations.rawGet(path, {});
    check(SystemMenuAction::edit);
    ensureRead(body);
    SystemMenuRecord record(systemMap(body.contains("data") ? body.at("data") : Json()));
    // The comparison uses the id exactly as passed in, without trimming.
    if (record.id() != id) {
        throw StateError(QStringLiteral("菜单详情与当前记录不一致"));
    }
    co_return record;
}

QCoro::Task<void> DesktopSystemMenuApi::save(SystemMenuForm form) const
{
    // Converting comes first so that the form's own checks throw before rights are asked or
    // anything is sent.
    Json body = form.toJson();
    const bool update = !form.id().isEmpty();
    if (update) {
        // Called only for its exception, since the id travels in the body and the encoded segment
        // is not needed.
        idSegment(form.id());
    }
    const SystemMenuAction action = update ? SystemMenuAction::edit : SystemMenuAction::create;
    check(action);
    // The copy lives in the coroutine's frame and `send` refers into it. Nothing after the await
    // uses this object.
    const ApiOperations operations = m_operations;
    // Chosen before the co_await: GCC 12 mishandles a conditional inside an awaited expression.
    const auto &send = update ? operations.put : operations.post;
    const ApiResponse response = co_await send(QStringLiteral("/system/menu"), std::move(body));
    Envelope::ensureSuccess(response, menuWriteFailed);
}

QCoro::Task<void> DesktopSystemMenuApi::remove(QStringList ids, bool cascade) const
{
    // The set drops repeats, so "3", "3" counts 1 against 2 and is refused.
    if (ids.isEmpty() || QSet<QString>(ids.cbegin(), ids.cend()).size() != ids.size() ||
        (!cascade && ids.size() != 1)) {
        throw ArgumentError(QStringLiteral("ids"), invalidSelection);
    }
    QStringList segments;
    for (const QString &id : ids) {
        segments.append(idSegment(id));
    }
    // Ids 3 and 5 with cascade give "/system/menu/cascade/3,5"; id 3 without it gives
    // "/system/menu/3".
    const QString path = QStringLiteral("/system/menu/") +
                         (cascade ? QStringLiteral("cascade/") : QString()) + segments.join(QLatin1Char(','));
    check(SystemMenuAction::delete_);
    const ApiOperations operations = m_operations;
    const ApiResponse response = co_await operations.del(path);
    Envelope::ensureSuccess(response, menuWriteFailed);
}

QCoro::Task<QList<SystemMenuRecord>> DesktopSystemMenuRepository::list(QString name, QString status) const
{
    return m_api.list(SystemMenuAction::read, std::move(name), std::move(status));
}

QCoro::Task<SystemMenuEditor> DesktopSystemMenuRepository::editor(QString id, QString parentId) const
{
    const SystemMenuAction action = id.isEmpty() ? SystemMenuAction::create : SystemMenuAction::edit;
    // Working on a copy keeps the later steps independent of the repository, which may go away
    // while a read is pending.
    const DesktopSystemMenuApi api = m_api;
    api.check(action);
    Json source = Json::object();
    if (id.isEmpty()) {
        // A new menu starts from an object holding nothing but its parent; an existing one starts
        // from the whole row the service sent.
        source["parentId"] = parentId.toStdString();
    } else {
        const SystemMenuRecord record = co_await api.detail(id);
        source = record.row();
    }
    const QList<SystemMenuRecord> records = co_await api.list(action);
    const QList<SystemTreeNode> tree = systemMenuTree(records);
    api.check(action);
    SystemMenuEditor editor{SystemMenuForm(source), {}};
    // All choices hang under one "0" node, so the top level can be picked even when there are no
    // menus. For an existing menu the tree goes through systemMenuTreeWithout first, so that it is
    // not offered as its own parent.
    editor.parents.append(SystemTreeNode{QStringLiteral("0"), SystemMenuTexts::topLevel, false,
                                         id.isEmpty() ? tree : systemMenuTreeWithout(tree, id)});
    co_return editor;
}

QCoro::Task<QList<SystemTreeNode>> DesktopSystemMenuRepository::deletionTree() const
{
    const DesktopSystemMenuApi api = m_api;
    const QList<SystemMenuRecord> records = co_await api.list(SystemMenuAction::delete_);
    co_return systemMenuTree(records);
}
