#pragma once

#include "core/files/oss_upload_api.h"
#include "core/files/upload_pending_attachments.h"
#include "core/net/api_operations.h"
#include "core/net/http_types.h"
#include "core/session/management_domain_scope.h"
#include "features/system_config/tools/system_tools_record.h"
#include "features/system_records/system_access_records.h"

#include <QCoro/QCoroTask>
#include <QtCore/QByteArray>
#include <QtCore/QMap>

#include <functional>
#include <memory>
#include <optional>

class ApiClient;

// What the tools API sends its requests through: the management client's operations bound to the
// scope, the shell's check of a kind's action, the service's workbook of form-encoded fields, a stored
// file's bytes by its id and the upload of one file.
struct DesktopSystemToolsOperations
{
    ApiOperations operations;
    std::function<bool(SystemToolsKind kind, SystemToolsAction action)> allowed;
    std::function<QCoro::Task<QByteArray>(QString path, Json fields)> exportDownload;
    std::function<QCoro::Task<QByteArray>(QString ossId)> fileDownload;
    std::function<QCoro::Task<OssUploadResult>(UploadResult entry)> upload;
};

// A list page of one kind.
using SystemToolsPage = SystemAccessPage<SystemToolsRecordPtr>;
// Dictionary type to its values and labels, in the service's order.
using SystemToolsChoices = QMap<QString, QList<QPair<QString, QString>>>;

// The two kinds of file the upload takes, with their extensions and size limit (exclusive).
struct SystemToolsUploadMode
{
    bool images = false;

    QStringList extensions() const;
    qint64 limit() const;
    QString title() const;
    QString hint() const;
    // The picker's filter: each extension in lower and upper case, since the platform dialogs match
    // names case-sensitively.
    QStringList pickerExtensions() const;
    // The extension, in lower case, is the mode's and the size is at least 0 and below the limit.
    bool admits(const QString &fileName, qint64 size) const;
};

// The one API of the five system tools kinds. Before every request it asks the kind's read right and
// the action's own (StateError "当前会话或操作权限已变化"), and again after every read, export and
// download, so an answer that comes after the session or a right changed is refused; a write is not
// checked after it was sent.
class DesktopSystemToolsApi final
{
public:
    inline static const QString changedMessage = QStringLiteral("当前会话或操作权限已变化");
    using Kind = SystemToolsKind;
    using Action = SystemToolsAction;

    explicit DesktopSystemToolsApi(DesktopSystemToolsOperations operations);

    // Over the management realm's client bound to the scope; ArgumentError "系统管理需要管理端会话"
    // for another realm's client.
    static DesktopSystemToolsApi scoped(std::function<bool(Kind, Action)> allowed,
                                        ManagementDomainScope scope, ApiClient &client);

    // Returns when the kind supports the action and both the read right and the action's hold.
    void check(Kind kind, Action action) const;
    // The body of a successful read (code 0 or 200); ApiException with its "msg" or "读取失败".
    QCoro::Task<Json> read(Kind kind, QString path, Action action = Action::read,
                           QueryParameters query = {}) const;
    // The request parameters of a list, or of an export without the page: "pageNum", "pageSize", the
    // kind's default sort, then every filter that is on. ArgumentError "分页参数无效", "不支持的筛选条件",
    // "时间范围无效", "排序字段无效", "排序方向无效".
    static QueryParameters query(Kind kind, const SystemAccessQuery &query, bool exporting = false);
    // FormatError "列表分页或身份异常" for a page whose total, size or ids do not add up.
    QCoro::Task<SystemToolsPage> list(Kind kind, SystemAccessQuery query) const;
    // The kind's dictionaries one after the other; a failure of any fails the whole.
    QCoro::Task<SystemToolsChoices> choices(Kind kind) const;
    // Clients and push records only (ArgumentError "此页面无详情请求"); StateError "详情与当前记录不一致".
    QCoro::Task<SystemToolsRecordPtr> detail(Kind kind, QString id) const;
    QCoro::Task<void> remove(Kind kind, QStringList ids) const;
    QCoro::Task<void> clean(Kind kind) const;
    QCoro::Task<void> unlock(QString userName) const;
    QCoro::Task<void> status(SystemToolsRecordPtr record, QString status) const;
    QCoro::Task<QByteArray> exportList(Kind kind, SystemAccessQuery query) const;
    QCoro::Task<QByteArray> download(QString ossId) const;
    // The write step: the action's check, the request, the envelope's success.
    QCoro::Task<void> mutate(Kind kind, Action action, QString method, QString path,
                             std::optional<Json> body = std::nullopt) const;
    // POST of a new client, PUT of an existing one, to "/system/client".
    QCoro::Task<void> saveClient(SystemClientForm form) const;
    // FormatError "上传响应缺少文件身份" for a reply without an id.
    QCoro::Task<OssUploadResult> upload(UploadResult entry) const;

    // ArgumentError "记录身份无效" for a blank id or one with a comma; the untrimmed id encoded.
    static QString pathId(const QString &id);

    // What the copies of one API share: the operations given and the checked requests over them.
    struct Bound;

private:
    std::shared_ptr<const Bound> m_shared;
};

// The tools API for the controllers of every kind; the upload's own checks of types and sizes.
class DesktopSystemToolsRepository final
{
public:
    explicit DesktopSystemToolsRepository(DesktopSystemToolsApi api);

    const DesktopSystemToolsApi &api() const { return m_api; }
    QCoro::Task<SystemToolsPage> list(SystemToolsKind kind, SystemAccessQuery query) const;
    QCoro::Task<SystemToolsChoices> choices(SystemToolsKind kind) const;
    QCoro::Task<SystemToolsRecordPtr> detail(SystemToolsKind kind, QString id) const;
    QCoro::Task<void> remove(SystemToolsKind kind, QStringList ids) const;
    QCoro::Task<void> clean(SystemToolsKind kind) const;
    QCoro::Task<void> unlock(QString userName) const;
    QCoro::Task<void> status(SystemToolsRecordPtr record, QString status) const;
    QCoro::Task<QByteArray> exportList(SystemToolsKind kind, SystemAccessQuery query) const;
    QCoro::Task<QByteArray> download(QString ossId) const;
    QCoro::Task<void> saveClient(SystemClientForm form) const;
    // ArgumentError "请选择 1–5 个文件" for no entries or more than 5, "文件类型或大小不符合要求" for a
    // pending entry without a path, of another type, or too large; nothing is sent then. Uploads the
    // pending entries one after the other, reporting the whole list after each.
    QCoro::Task<QList<UploadResult>> upload(QList<UploadResult> entries, bool images,
                                            AttachmentsChanged onChanged) const;

private:
    DesktopSystemToolsApi m_api;
};
