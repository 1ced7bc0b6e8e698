#include "features/payments/av_payment_list_routes.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/files/oss_resource_api.h"
#include "core/files/path_segments.h"
#include "core/json_fields.h"
#include "core/net/api_client.h"
#include "core/session/session_registry.h"
#include "features/av/av_scoped_reader.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

namespace {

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

bool isDigits(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

} // namespace

void checkAvPaymentListPaging(const AvPaymentListTexts &texts, int pageNum, int pageSize,
                              const QString &beginTime, const QString &endTime)
{
    if (pageNum <= 0 || pageSize <= 0 || beginTime.trimmed().isEmpty() != endTime.trimmed().isEmpty()) {
        throw ArgumentError(QStringLiteral("query"), texts.name + QStringLiteral("分页或时间范围无效"));
    }
}

AvPaymentRecordReader::AvPaymentRecordReader(const Json &value, AvPaymentListTexts texts)
    : m_value(value)
    , m_texts(std::move(texts))
{
    if (!m_value.is_object()) {
        throw FormatError(m_texts.name + QStringLiteral("数据格式异常"));
    }
}

std::optional<QString> AvPaymentRecordReader::id(const char *key) const
{
    const Json &value = JsonFields::member(m_value, key);
    if (value.is_null()) {
        return std::nullopt;
    }
    if (!value.is_string() && !value.is_number_integer()) {
        fail(key);
    }
    const QString id = readOptionalStringId(value).value_or(QString()).trimmed();
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

QString AvPaymentRecordReader::requiredId(const char *key) const
{
    const std::optional<QString> value = id(key);
    if (!value) {
        throw FormatError(m_texts.name + QStringLiteral("缺少 ") + QLatin1String(key));
    }
    return *value;
}

std::optional<QString> AvPaymentRecordReader::text(const char *key) const
{
    const Json &value = JsonFields::member(m_value, key);
    if (value.is_null()) {
        return std::nullopt;
    }
    if (!value.is_string() && !value.is_number()) {
        fail(key);
    }
    return JsonText::textOf(value);
}

void AvPaymentRecordReader::fail(const char *key) const
{
    throw FormatError(m_texts.name + QLatin1Char(' ') + QLatin1String(key) + QStringLiteral(" 格式异常"));
}

struct AvPaymentListRoutes::State
{
    AvPaymentListTexts texts;
    QString prefix;
    std::shared_ptr<AvScopedReader> reader;
};

namespace {

using State = AvPaymentListRoutes::State;
using RecordReader = AvPaymentListRoutes::RecordReader;

QCoro::Task<Json> getWith(std::shared_ptr<State> state, QString path, QueryParameters query)
{
    // The session and the read right are checked before and after the request.
    QCoro::Task<Json> request = AvScopedReader::get(state->reader, std::move(path), std::move(query));
    Json body = co_await std::move(request);
    const std::optional<qint64> code = integerOf(JsonFields::member(body, "code"));
    if (code && (*code == 0 || *code == 200)) {
        co_return body;
    }
    throw ApiException(
        Envelope::message(JsonFields::member(body, "msg"),
                          QStringLiteral("读取 ") + state->texts.name + QStringLiteral("失败")),
        std::nullopt, code ? std::optional<int>(int(*code)) : std::nullopt);
}

QCoro::Task<qint64> listWith(std::shared_ptr<State> state, QueryParameters parameters,
                             RecordReader readRecord)
{
    const Json body = co_await getWith(state, state->prefix + QStringLiteral("list"), std::move(parameters));
    const Json &rows = JsonFields::member(body, "rows");
    const std::optional<qint64> total = integerOf(JsonFields::member(body, "total"));
    if (!rows.is_array() || !total || *total < 0) {
        throw ApiException(state->texts.name + QStringLiteral("列表响应格式异常"));
    }
    try {
        const QString identityBroken = state->texts.name + QStringLiteral("列表身份或总数异常");
        QSet<QString> seen;
        for (const Json &row : rows) {
            const QString id = readRecord(row);
            if (seen.contains(id)) {
                throw FormatError(identityBroken);
            }
            seen.insert(id);
        }
        if (*total < seen.size()) {
            throw FormatError(identityBroken);
        }
    } catch (const FormatError &error) {
        throw ApiException(error.message(), std::nullopt, std::nullopt, std::current_exception());
    }
    co_return *total;
}

QCoro::Task<QString> summaryWith(std::shared_ptr<State> state, QueryParameters parameters)
{
    const Json body =
        co_await getWith(state, state->prefix + QStringLiteral("amount-summary"), std::move(parameters));
    const Json &data = JsonFields::member(body, "data");
    static const QRegularExpression plain(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    const QString text = data.is_string() || data.is_number() ? JsonText::textOf(data).trimmed() : QString();
    if (!plain.match(text).hasMatch()) {
        throw ApiException(state->texts.name + QStringLiteral("合计响应格式异常"));
    }
    co_return text;
}

QCoro::Task<void> detailWith(std::shared_ptr<State> state, QString paymentId, RecordReader readRecord)
{
    const QString id = paymentId.trimmed();
    if (id.isEmpty() || id.contains(QLatin1Char(','))) {
        throw ArgumentError(QStringLiteral("paymentId"), state->texts.name + QStringLiteral("身份无效"));
    }
    const Json body = co_await getWith(state, state->prefix + encodePathSegment(id), {});
    try {
        if (readRecord(JsonFields::member(body, "data")) != id) {
            throw FormatError(state->texts.detailMismatch);
        }
    } catch (const FormatError &error) {
        throw ApiException(error.message(), std::nullopt, std::nullopt, std::current_exception());
    }
}

QCoro::Task<QList<UploadResult>> attachmentsWith(std::shared_ptr<State> state, QString ids)
{
    const std::shared_ptr<const AvScopedReader> reader = state->reader;
    // GCC 12 destroys a capturing lambda written inside a co_await expression twice: name it first.
    std::function<void()> check = [reader] { reader->guard(); };
    std::function<QCoro::Task<QList<UploadResult>>(ApiClient &, const ManagementDomainScope &)> read =
        [ids](ApiClient &client, const ManagementDomainScope &scope) {
            return OssResourceApi(client).listByIds(ids, scope);
        };
    QCoro::Task<QList<UploadResult>> request =
        AvScopedReader::sendChecked<QList<UploadResult>>(reader, std::move(check), std::move(read));
    co_return co_await std::move(request);
}

QCoro::Task<void> removeManyWith(std::shared_ptr<State> state, QStringList paymentIds)
{
    const std::shared_ptr<const AvScopedReader> reader = state->reader;
    reader->guardWrite();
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
    const QString path = state->prefix + ids.join(QLatin1Char(','));
    std::function<void()> before = [reader] { reader->guardWrite(); };
    std::function<void()> after = [reader] { reader->guard(); };
    std::function<QCoro::Task<ApiResponse>(ApiClient &, const ManagementDomainScope &)> remove =
        [path](ApiClient &client, const ManagementDomainScope &scope) {
            return client.del(path, nullptr, scope);
        };
    QCoro::Task<ApiResponse> request = AvScopedReader::sendChecked<ApiResponse>(
        reader, std::move(before), std::move(remove), std::move(after));
    const ApiResponse response = co_await std::move(request);
    // The request was sent, but a right withdrawn meanwhile still fails the call.
    reader->guardWrite();
    if (!response.success) {
        throw ApiException(response.message, std::nullopt, response.code);
    }
}

} // namespace

AvPaymentListRoutes::AvPaymentListRoutes(AvPaymentListTexts texts, QString prefix, Check canRead,
                                         ManagementDomainScope scope, SessionRegistry &registry,
                                         Check canDelete, ApiClient *client)
{
    const AvScopedReadTexts readTexts{texts.name + QStringLiteral("读取需要 AV 管理会话"),
                                      QStringLiteral("登录状态已变化，请重新进入 ") + texts.name,
                                      QStringLiteral("当前无删除权限"), QStringLiteral("当前无读取权限")};
    const std::optional<ManagementDomainScope> current = registry.managementDomainScope();
    // Without a read check every read is allowed.
    std::shared_ptr<AvScopedReader> reader =
        AvScopedReader::create(canRead ? std::move(canRead) : Check([] { return true; }), scope, registry,
                               client, readTexts, std::move(canDelete));
    if (!current || !(*current == scope)) {
        throw StateError(readTexts.changed);
    }
    m_state = std::make_shared<State>(State{std::move(texts), std::move(prefix), std::move(reader)});
}

QCoro::Task<Json> AvPaymentListRoutes::get(QString path, QueryParameters parameters) const
{
    return getWith(m_state, std::move(path), std::move(parameters));
}

QCoro::Task<qint64> AvPaymentListRoutes::list(QueryParameters parameters, RecordReader readRecord) const
{
    return listWith(m_state, std::move(parameters), std::move(readRecord));
}

QCoro::Task<QString> AvPaymentListRoutes::summary(QueryParameters parameters) const
{
    return summaryWith(m_state, std::move(parameters));
}

QCoro::Task<void> AvPaymentListRoutes::detail(QString paymentId, RecordReader readRecord) const
{
    return detailWith(m_state, std::move(paymentId), std::move(readRecord));
}

QCoro::Task<QList<UploadResult>> AvPaymentListRoutes::attachments(QString ids) const
{
    return attachmentsWith(m_state, std::move(ids));
}

QCoro::Task<void> AvPaymentListRoutes::removeMany(QStringList paymentIds) const
{
    return removeManyWith(m_state, std::move(paymentIds));
}

void AvPaymentListRoutes::ensureCurrent() const
{
    m_state->reader->guard();
}
