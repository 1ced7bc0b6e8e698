#include "features/payments/av_project_payment_api.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/files/oss_resource_api.h"
#include "core/files/path_segments.h"
#include "core/json_fields.h"
#include "core/list/desktop_list_query_fields.h"
#include "core/net/api_client.h"
#include "core/session/session_registry.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <string_view>
#include <utility>

namespace {

using Field = std::optional<QString> AvProjectPaymentRecord::*;
using Record = AvProjectPaymentRecord;

const QString listPath = QStringLiteral("/av/project/payment/list");
const QString summaryPath = QStringLiteral("/av/project/payment/amount-summary");
const QString paymentPrefix = QStringLiteral("/av/project/payment/");

const std::pair<const char *, Field> idFields[] = {
    {"projectId", &Record::projectId},
    {"projectManagerId", &Record::projectManagerId},
    {"supplierId", &Record::supplierId},
};

const std::pair<const char *, Field> textFields[] = {
    {"billNo", &Record::billNo},
    {"projectNo", &Record::projectNo},
    {"projectNameSnapshot", &Record::projectNameSnapshot},
    {"clientNameSnapshot", &Record::clientNameSnapshot},
    {"clientPrincipalSnapshot", &Record::clientPrincipalSnapshot},
    {"projectManagerNameSnapshot", &Record::projectManagerNameSnapshot},
    {"submitDate", &Record::submitDate},
    {"deptName", &Record::deptName},
    {"paymentAmount", &Record::paymentAmount},
    {"paymentMethod", &Record::paymentMethod},
    {"centralSupplierFlag", &Record::centralSupplierFlag},
    {"supplierName", &Record::supplierName},
    {"payeeName", &Record::payeeName},
    {"bankName", &Record::bankName},
    {"bankAccount", &Record::bankAccount},
    {"invoiceStatus", &Record::invoiceStatus},
    {"invoiceType", &Record::invoiceType},
    {"taxRate", &Record::taxRate},
    {"paymentStage", &Record::paymentStage},
    {"attachmentUrl", &Record::attachmentUrl},
    {"status", &Record::status},
    {"approveStatus", &Record::approveStatus},
    {"remark", &Record::remark},
    {"createTime", &Record::createTime},
    {"createByName", &Record::createByName},
};

// The detail's key order, which differs from the record's.
const char *const detailKeys[] = {
    "paymentId",
    "supplierId",
    "billNo",
    "projectId",
    "projectNo",
    "projectNameSnapshot",
    "clientNameSnapshot",
    "clientPrincipalSnapshot",
    "projectManagerId",
    "projectManagerNameSnapshot",
    "submitDate",
    "deptName",
    "centralSupplierFlag",
    "paymentStage",
    "paymentAmount",
    "paymentMethod",
    "supplierName",
    "payeeName",
    "bankName",
    "bankAccount",
    "invoiceStatus",
    "invoiceType",
    "taxRate",
    "attachmentUrl",
    "status",
    "approveStatus",
    "remark",
    "createTime",
    "createByName",
};

[[noreturn]] void badField(const char *key)
{
    throw FormatError(QStringLiteral("AV 项目付款 %1 格式异常").arg(QLatin1String(key)));
}

std::optional<QString> idOf(const Json &map, const char *key)
{
    const Json &value = JsonFields::member(map, key);
    if (value.is_null()) {
        return std::nullopt;
    }
    if (!value.is_string() && !value.is_number_integer()) {
        badField(key);
    }
    const QString id = readOptionalStringId(value).value_or(QString()).trimmed();
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

std::optional<QString> textOfField(const Json &map, const char *key)
{
    const Json &value = JsonFields::member(map, key);
    if (value.is_null()) {
        return std::nullopt;
    }
    if (!value.is_string() && !value.is_number()) {
        badField(key);
    }
    return JsonText::textOf(value);
}

// An integer, or a text holding one; none otherwise.
std::optional<qint64> integerOf(const Json &value)
{
    if (value.is_number_integer()) {
        return value.get<qint64>();
    }
    if (value.is_string()) {
        bool ok = false;
        const qint64 number = JsonText::textOf(value).toLongLong(&ok, 10);
        if (ok) {
            return number;
        }
    }
    return std::nullopt;
}

AvProjectPaymentRecord recordOf(const Json &value)
{
    if (!value.is_object()) {
        throw FormatError(QStringLiteral("AV 项目付款数据格式异常"));
    }
    return AvProjectPaymentRecord::fromJson(value);
}

void appendRange(QueryParameters &parameters, const QString &begin, const QString &end)
{
    appendDesktopListDateRange(parameters, begin, end);
}

bool isDigits(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

} // namespace

QueryParameters AvProjectPaymentQuery::toQueryParameters() const
{
    if (pageNum <= 0 || pageSize <= 0 || beginTime.trimmed().isEmpty() != endTime.trimmed().isEmpty()) {
        throw ArgumentError(QStringLiteral("query"), QStringLiteral("AV 项目付款分页或时间范围无效"));
    }
    QueryParameters parameters;
    appendDesktopListPaging(parameters, pageNum, pageSize);
    appendTrimmedListParameter(parameters, "projectNameSnapshot", projectNameSnapshot);
    appendTrimmedListParameter(parameters, "payeeName", payeeName);
    appendTrimmedListParameter(parameters, "paymentMethod", paymentMethod);
    appendTrimmedListParameter(parameters, "paymentStage", paymentStage);
    appendTrimmedListParameter(parameters, "invoiceStatus", invoiceStatus);
    appendTrimmedListParameter(parameters, "approveStatus", approveStatus);
    appendTrimmedListParameter(parameters, "supplierName", supplierName);
    appendTrimmedListParameter(parameters, "centralSupplierFlag", centralSupplierFlag);
    appendTrimmedListParameter(parameters, "invoiceType", invoiceType);
    appendTrimmedListParameter(parameters, "taxRate", taxRate);
    appendTrimmedListParameter(parameters, "status", status);
    appendTrimmedListParameter(parameters, "billNo", billNo);
    appendTrimmedListParameter(parameters, "projectId", projectId);
    appendTrimmedListParameter(parameters, "projectNo", projectNo);
    appendRange(parameters, beginTime, endTime);
    appendTrimmedListParameter(parameters, "orderByColumn", orderByColumn);
    appendTrimmedListParameter(parameters, "isAsc", isAsc);
    return parameters;
}

AvProjectPaymentRecord AvProjectPaymentRecord::fromJson(const Json &map)
{
    AvProjectPaymentRecord record;
    const std::optional<QString> paymentId = idOf(map, "paymentId");
    if (!paymentId) {
        throw FormatError(QStringLiteral("AV 项目付款缺少 paymentId"));
    }
    record.paymentId = *paymentId;
    for (const auto &[key, field] : idFields) {
        record.*field = idOf(map, key);
    }
    for (const auto &[key, field] : textFields) {
        record.*field = textOfField(map, key);
    }
    return record;
}

Json AvProjectPaymentRecord::toDetailJson() const
{
    const auto fieldOf = [this](std::string_view key) -> std::optional<QString> {
        for (const auto &[name, field] : idFields) {
            if (key == name) {
                return this->*field;
            }
        }
        for (const auto &[name, field] : textFields) {
            if (key == name) {
                return this->*field;
            }
        }
        return paymentId;
    };
    Json detail = Json::object();
    for (const char *key : detailKeys) {
        if (const std::optional<QString> value = fieldOf(key)) {
            detail[key] = JsonText::toStd(*value);
        }
    }
    return detail;
}

struct AvProjectPaymentApi::State
{
    Check canRead;
    ManagementDomainScope scope;
    QPointer<SessionRegistry> registry;
    QPointer<ApiClient> client;
    Check canDelete;

    void ensureScopeCurrent() const
    {
        const std::optional<ManagementDomainScope> current =
            registry ? registry->managementDomainScope() : std::optional<ManagementDomainScope>();
        if (!current || !(*current == scope)) {
            throw StateError(QStringLiteral("登录状态已变化，请重新进入 AV 项目付款"));
        }
    }

    void ensureCurrent() const
    {
        ensureScopeCurrent();
        if (canRead && !canRead()) {
            throw StateError(QStringLiteral("当前无读取权限"));
        }
    }

    ApiClient &liveClient() const
    {
        if (!client) {
            throw StateError(QStringLiteral("登录状态已变化，请重新进入 AV 项目付款"));
        }
        return *client;
    }

    void ensureMayDelete() const
    {
        if (!canDelete || !canDelete()) {
            throw StateError(QStringLiteral("当前无删除权限"));
        }
    }
};

namespace {

using State = AvProjectPaymentApi::State;

QCoro::Task<Json> getWith(std::shared_ptr<State> state, QString path, QueryParameters query)
{
    state->ensureCurrent();
    Json body = co_await state->liveClient().getRawMap(std::move(path), {}, std::move(query), state->scope);
    state->ensureCurrent();
    const std::optional<qint64> code = integerOf(JsonFields::member(body, "code"));
    if (code && (*code == 0 || *code == 200)) {
        co_return body;
    }
    throw ApiException(
        Envelope::message(JsonFields::member(body, "msg"), QStringLiteral("读取 AV 项目付款失败")),
        std::nullopt, code ? std::optional<int>(int(*code)) : std::nullopt);
}

QCoro::Task<AvProjectPaymentResult> listWith(std::shared_ptr<State> state, AvProjectPaymentQuery query)
{
    QueryParameters parameters = query.toQueryParameters();
    const Json body = co_await getWith(state, listPath, std::move(parameters));
    const Json &rows = JsonFields::member(body, "rows");
    const std::optional<qint64> total = integerOf(JsonFields::member(body, "total"));
    if (!rows.is_array() || !total || *total < 0) {
        throw ApiException(QStringLiteral("AV 项目付款列表响应格式异常"));
    }
    AvProjectPaymentResult result;
    result.total = *total;
    try {
        QSet<QString> seen;
        for (const Json &row : rows) {
            AvProjectPaymentRecord record = recordOf(row);
            if (seen.contains(record.paymentId)) {
                throw FormatError(QStringLiteral("AV 项目付款列表身份或总数异常"));
            }
            seen.insert(record.paymentId);
            result.records.append(std::move(record));
        }
        if (result.total < result.records.size()) {
            throw FormatError(QStringLiteral("AV 项目付款列表身份或总数异常"));
        }
    } catch (const FormatError &error) {
        throw ApiException(error.message(), std::nullopt, std::nullopt, std::current_exception());
    }
    co_return result;
}

QCoro::Task<QString> summaryWith(std::shared_ptr<State> state, AvProjectPaymentQuery query)
{
    QueryParameters parameters = query.toQueryParameters();
    const Json body = co_await getWith(state, summaryPath, std::move(parameters));
    const Json &data = JsonFields::member(body, "data");
    static const QRegularExpression plain(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    const QString text = data.is_string() || data.is_number() ? JsonText::textOf(data).trimmed() : QString();
    if (!plain.match(text).hasMatch()) {
        throw ApiException(QStringLiteral("AV 项目付款合计响应格式异常"));
    }
    co_return text;
}

QCoro::Task<AvProjectPaymentRecord> detailWith(std::shared_ptr<State> state, QString paymentId)
{
    const QString id = paymentId.trimmed();
    if (id.isEmpty() || id.contains(QLatin1Char(','))) {
        throw ArgumentError(QStringLiteral("paymentId"), QStringLiteral("AV 项目付款身份无效"));
    }
    const Json body = co_await getWith(state, paymentPrefix + encodePathSegment(id), {});
    try {
        AvProjectPaymentRecord record = recordOf(JsonFields::member(body, "data"));
        if (record.paymentId != id) {
            throw FormatError(QStringLiteral("AV 项目付款详情与当前项目不一致"));
        }
        co_return record;
    } catch (const FormatError &error) {
        throw ApiException(error.message(), std::nullopt, std::nullopt, std::current_exception());
    }
}

QCoro::Task<QList<UploadResult>> attachmentsWith(std::shared_ptr<State> state, QString ids)
{
    state->ensureCurrent();
    const OssResourceApi resources(state->liveClient());
    QList<UploadResult> files = co_await resources.listByIds(std::move(ids), state->scope);
    state->ensureCurrent();
    co_return files;
}

QCoro::Task<void> removeManyWith(std::shared_ptr<State> state, QStringList paymentIds)
{
    state->ensureCurrent();
    state->ensureMayDelete();
    QStringList ids;
    for (const QString &id : paymentIds) {
        const QString trimmed = id.trimmed();
        if (!isDigits(trimmed) || ids.contains(trimmed)) {
            throw ArgumentError(QStringLiteral("ids"), QStringLiteral("付款身份无效"));
        }
        ids.append(trimmed);
    }
    if (ids.isEmpty()) {
        throw ArgumentError(QStringLiteral("ids"), QStringLiteral("付款身份无效"));
    }
    const ApiResponse response =
        co_await state->liveClient().del(paymentPrefix + ids.join(QLatin1Char(',')), nullptr, state->scope);
    state->ensureCurrent();
    // The request was sent, but a right withdrawn meanwhile still fails the call.
    state->ensureMayDelete();
    if (!response.success) {
        throw ApiException(response.message, std::nullopt, response.code);
    }
}

} // namespace

AvProjectPaymentApi::AvProjectPaymentApi(Check canRead, ManagementDomainScope scope,
                                         SessionRegistry &registry, Check canDelete, ApiClient *client)
{
    ApiClient *effective = client ? client : &ApiClient::forRealm(SessionRealm::management);
    if (scope.businessDomain() != ManagementBusinessDomain::av ||
        effective->realm() != SessionRealm::management) {
        throw ArgumentError(QStringLiteral("scope"), QStringLiteral("AV 项目付款读取需要 AV 管理会话"));
    }
    m_state = std::make_shared<State>(
        State{std::move(canRead), std::move(scope), &registry, effective, std::move(canDelete)});
    m_state->ensureScopeCurrent();
}

QCoro::Task<AvProjectPaymentResult> AvProjectPaymentApi::list(AvProjectPaymentQuery query) const
{
    return listWith(m_state, std::move(query));
}

QCoro::Task<QString> AvProjectPaymentApi::summary(AvProjectPaymentQuery query) const
{
    return summaryWith(m_state, std::move(query));
}

QCoro::Task<AvProjectPaymentRecord> AvProjectPaymentApi::detail(QString paymentId) const
{
    return detailWith(m_state, std::move(paymentId));
}

QCoro::Task<QList<UploadResult>> AvProjectPaymentApi::attachments(QString ids) const
{
    return attachmentsWith(m_state, std::move(ids));
}

QCoro::Task<void> AvProjectPaymentApi::removeMany(QStringList paymentIds) const
{
    return removeManyWith(m_state, std::move(paymentIds));
}

void AvProjectPaymentApi::ensureCurrent() const
{
    m_state->ensureCurrent();
}
