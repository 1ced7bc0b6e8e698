#pragma once

#include "core/net/api_operations.h"
#include "core/net/http_types.h"
#include "core/session/management_domain_scope.h"
#include "features/system_config/directory/system_directory_form.h"
#include "features/system_config/directory/system_directory_record.h"

#include <QCoro/QCoroTask>
#include <QtCore/QByteArray>

#include <functional>
#include <memory>
#include <optional>

class ApiClient;

// What the directory API sends its requests through: the management client's operations bound to the
// scope, the shell's check of a kind's action, and the service's workbook of form-encoded fields.
struct DesktopSystemDirectoryOperations
{
    ApiOperations operations;
    std::function<bool(SystemDirectoryKind kind, SystemDirectoryAction action)> allowed;
    std::function<QCoro::Task<QByteArray>(QString path, Json fields)> download;
};

// The one API of the five directory kinds (departments, posts, dictionary types and data, notices). It
// asks the kind's read right and the action's own before every request and the read right and the action
// again after every read and export, so an answer that comes after the session or a right changed is
// refused (StateError "当前会话或管理权限已变化"); a write is not checked after it was sent.
//
// Refused before anything is sent: ArgumentError "不支持的查询条件", "部门范围不能与筛选部门同时提交",
// "请先选择字典类型", "创建时间范围无效", "分页参数无效", "缺少记录身份", "删除记录无效", "表单业务不一致"
// and the form's own rules; StateError "当前页面不支持导出". Failed envelopes: ApiException with the
// service's "msg" (a blank one as none), "系统管理读取失败" for reads and "系统管理操作失败" for writes.
class DesktopSystemDirectoryApi final
{
public:
    inline static const QString changedMessage = QStringLiteral("当前会话或管理权限已变化");
    using Kind = SystemDirectoryKind;
    using Action = SystemDirectoryAction;
    using Choices = QMap<QString, QList<QPair<QString, QString>>>;

    explicit DesktopSystemDirectoryApi(DesktopSystemDirectoryOperations operations);

    // Over the management realm's client bound to the scope; ArgumentError "系统管理需要管理端会话" for
    // another realm's client.
    static DesktopSystemDirectoryApi scoped(std::function<bool(Kind, Action)> allowed,
                                            ManagementDomainScope scope, ApiClient &client);

    // StateError "当前会话或管理权限已变化" unless the kind's read and the action are both allowed.
    void check(Kind kind, Action action) const;
    // The body after the envelope check, read under the action's right.
    QCoro::Task<Json> read(Kind kind, QString path, Action action = Action::read,
                           QueryParameters query = {}) const;
    // The request parameters of a list ("pageNum", "pageSize" unless departments or an export, then the
    // filters that are on, in their order); the refusals above.
    static QueryParameters query(Kind kind, const SystemAccessQuery &query, bool exporting = false);
    QCoro::Task<SystemDirectoryPage> list(Kind kind, SystemAccessQuery query) const;
    // The post department tree for posts; the department list (without `exclude`'s branch) as trees for
    // the others.
    QCoro::Task<QList<SystemTreeNode>> departments(Kind kind, Action action = Action::read,
                                                   QString exclude = {}) const;
    // ArgumentError "缺少记录身份" for a blank id; the untrimmed id as one URI-component segment.
    static QString pathId(const QString &id);
    QCoro::Task<void> remove(Kind kind, QStringList ids) const;
    QCoro::Task<void> mutate(Kind kind, Action action, QString method, QString path,
                             std::optional<Json> body = std::nullopt) const;
    // The service's workbook of every record matching the query's filters.
    QCoro::Task<QByteArray> exportList(Kind kind, SystemAccessQuery query) const;
    QCoro::Task<void> refreshDictionaryCache() const;
    // The form of a record (a new one for an empty id) with its choices; `parent` presets a new
    // department's or post's parent, and names the selected dictionary type of dictionary data.
    QCoro::Task<SystemDirectoryEditor> editor(Kind kind, QString id, QString parent) const;
    // "sys_notice_type" and "sys_notice_status", value to label, read under the action's right.
    QCoro::Task<Choices> noticeChoices(Action action = Action::read) const;
    // POST of a new record, PUT of an existing one, to the kind's route with the form's body.
    QCoro::Task<void> save(SystemDirectoryForm form) const;

    // What the copies of one API share: the operations given and the checked requests over them.
    struct Bound;

private:
    std::shared_ptr<const Bound> m_shared;
};

// The API bound to one kind.
class DesktopSystemDirectoryRepository final
{
public:
    DesktopSystemDirectoryRepository(DesktopSystemDirectoryApi api, SystemDirectoryKind kind);

    SystemDirectoryKind kind() const { return m_kind; }
    const DesktopSystemDirectoryApi &api() const { return m_api; }
    QCoro::Task<SystemDirectoryPage> list(SystemAccessQuery query) const;
    QCoro::Task<void> remove(QStringList ids) const;
    QCoro::Task<SystemDirectoryEditor> editor(QString id, QString parent) const;
    // ArgumentError "表单业务不一致" for a form of another kind.
    QCoro::Task<void> save(SystemDirectoryForm form) const;

private:
    DesktopSystemDirectoryApi m_api;
    SystemDirectoryKind m_kind;
};
