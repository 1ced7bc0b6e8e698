/*
 * Sends the list, total, detail, attachment and delete requests of one payment list kind and turns
 * the replies into checked values. The public methods pass the shared state to free coroutines,
 * which hold it until they finish, so a running call does not depend on the routes object. List,
 * total and detail go through getWith, which settles the envelope, and then check their own part
 * of the body. Attachments and deletes go straight to the scoped reader with checks of their own.
 * A record that cannot be read raises a FormatError inside, which list and detail pass on as an
 * ApiException.
 */
#include "features/payments/av_payment_list_routes.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/files/oss_resource_api.h"
#include "core/files/path_segments.h"
#include "core/json_fields.h"
#include "core/net/api_client.h"
#include "core/session/session_registry.h"
#include "core/text_values.h"
#include "features/av/av_scoped_reader.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <tuple>
#include <utility>

namespace {

// An integer, or a text holding one; none otherwise.
std::optional<qint64> integerOf(const Json &value)
{
    // 200 and "200" both give 200; 200.0 is a floating-point number in JSON and "2.5" does not
    // parse as an integer, so both give none.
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

} // namespace

void checkAvPaymentListPaging(const AvPaymentListKind &kind, int pageNum, int pageSize,
                              const QString &beginTime, const QString &endTime)
{
    // Comparing the two blank tests with != catches a range with just one end; an end of spaces
    // counts as missing.
    if (pageNum <= 0 || pageSize <= 0 || beginTime.trimmed().isEmpty() != endTime.trimmed().isEmpty()) {
        throw ArgumentError(QStringLiteral("query"), kind.name + QStringLiteral("分页或时间范围无效"));
    }
}

namespace {

// One record read strictly by the kind's fields; failures are FormatErrors with the kind's name.
class RecordReader final
{
public:
    // Keeps references to the value and the kind, so both must outlive the reader. Refusing
    // anything but an object here lets the field reads look up members without checking again.
    RecordReader(const Json &value, const AvPaymentListKind &kind)
        : m_value(value)
        , m_kind(kind)
    {
        if (!m_value.is_object()) {
            throw FormatError(m_kind.name + QStringLiteral("数据格式异常"));
        }
    }

    // 42 and " 42 " both give "42", and a blank text counts as absent; 4.2, true or an object
    // fails.
    std::optional<QString> id(const char *key) const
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

    // Unlike an id, an empty text counts as present and stays "", and fractions are accepted.
    std::optional<QString> text(const char *key) const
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

private:
    [[noreturn]] void fail(const char *key) const
    {
        throw FormatError(m_kind.name + QLatin1Char(' ') + QLatin1String(key) + QStringLiteral(" 格式异常"));
    }

    const Json &m_value;
    const AvPaymentListKind &m_kind;
};

// The fields every payment has, after the kind's own.
const std::vector<AvPaymentListKind::Field> sharedFields{
    {"paymentAmount"}, {"paymentMethod"}, {"supplierName"}, {"payeeName"},  {"bankName"},
    {"bankAccount"},   {"invoiceStatus"}, {"invoiceType"},  {"taxRate"},    {"attachmentUrl"},
    {"status"},        {"approveStatus"}, {"remark"},       {"createTime"}, {"createByName"}};

// The record's detail map, and its trimmed payment id.
std::pair<Json, QString> readRecord(const AvPaymentListKind &kind, const Json &value)
{
    const RecordReader reader(value, kind);
    const std::optional<QString> paymentId = reader.id("paymentId");
    if (!paymentId) {
        throw FormatError(kind.name + QStringLiteral("缺少 paymentId"));
    }
    Json detail = Json::object();
    detail["paymentId"] = JsonText::toStd(*paymentId);
    // The kind's fields come first, so the first broken field in that order names the error; a key
    // in both lists would take its value from the shared one.
    for (const std::vector<AvPaymentListKind::Field> *fields : {&kind.fields, &sharedFields}) {
        for (const AvPaymentListKind::Field &field : *fields) {
            const std::optional<QString> text = field.id ? reader.id(field.key) : reader.text(field.key);
            // A default Json is null, which is how an absent field is written for kinds that want
            // it kept.
            if (text || kind.absentAsNull) {
                detail[field.key] = text ? Json(JsonText::toStd(*text)) : Json();
            }
        }
    }
    return {std::move(detail), *paymentId};
}

} // namespace

// Shared by copies of the routes and by running calls. The kind is borrowed, not owned; the reader
// carries the session and its rights.
struct AvPaymentListRoutes::State
{
    const AvPaymentListKind *kind;
    std::shared_ptr<AvScopedReader> reader;
};

namespace {

using State = AvPaymentListRoutes::State;

QCoro::Task<Json> getWith(std::shared_ptr<State> state, QString path, QueryParameters query)
{
    // The session and the read right are checked before and after the request.
    QCoro::Task<Json> request = AvScopedReader::get(state->reader, std::move(path), std::move(query));
    Json body = co_await std::move(request);
    // The code may be a number or a text. A missing or unreadable one counts as failure, and the
    // exception then carries no code.
    const std::optional<qint64> code = integerOf(JsonFields::member(body, "code"));
    if (code && (*code == 0 || *code == 200)) {
        co_return body;
    }
    throw ApiException(
        Envelope::message(JsonFields::member(body, "msg"),
                          QStringLiteral("读取 ") + state->kind->name + QStringLiteral("失败")),
        std::nullopt, code ? std::optional<int>(int(*code)) : std::nullopt);
}

QCoro::Task<AvPaymentResult> listWith(std::shared_ptr<State> state, QueryParameters parameters)
{
    const Json body =
        co_await getWith(state, state->kind->prefix + QStringLiteral("list"), std::move(parameters));
    const Json &rows = JsonFields::member(body, "rows");
    // A total sent as "25" is accepted like 25; a missing or negative one fails the page.
    const std::optional<qint64> total = integerOf(JsonFields::member(body, "total"));
    if (!rows.is_array() || !total || *total < 0) {
        throw ApiException(state->kind->name + QStringLiteral("列表响应格式异常"));
    }
    AvPaymentResult result;
    result.total = *total;
    try {
        const QString identityBroken = state->kind->name + QStringLiteral("列表身份或总数异常");
        QSet<QString> seen;
        for (const Json &row : rows) {
            auto [record, id] = readRecord(*state->kind, row);
            if (seen.contains(id)) {
                throw FormatError(identityBroken);
            }
            seen.insert(id);
            result.records.append(std::move(record));
        }
        // Repeated ids have already failed, so the set's size is the number of rows: a total of 1
        // with two rows fails, while 50 with ten rows is an ordinary page.
        if (*total < seen.size()) {
            throw FormatError(identityBroken);
        }
    } catch (const FormatError &error) {
        // Keeps the message and attaches the original error as the cause, so a bad record reaches
        // the caller as the same type as a failed request.
        throw ApiException(error.message(), std::nullopt, std::nullopt, std::current_exception());
    }
    co_return result;
}

QCoro::Task<QString> summaryWith(std::shared_ptr<State> state, QueryParameters parameters)
{
    const Json body = co_await getWith(state, state->kind->prefix + QStringLiteral("amount-summary"),
                                       std::move(parameters));
    const Json &data = JsonFields::member(body, "data");
    // Accepts "-12.50" and "0" but not ".5", "1,200" or an exponent form. Data of any other type
    // becomes the empty text, which fails as well. The amount stays a text, so "120.50" keeps its
    // last zero.
    static const QRegularExpression plain(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    const QString text = data.is_string() || data.is_number() ? JsonText::textOf(data).trimmed() : QString();
    if (!plain.match(text).hasMatch()) {
        throw ApiException(state->kind->name + QStringLiteral("合计响应格式异常"));
    }
    co_return text;
}

QCoro::Task<Json> detailWith(std::shared_ptr<State> state, QString paymentId)
{
    const QString id = paymentId.trimmed();
    // On this prefix a comma separates several ids, as the delete path shows, so a detail must
    // name a single one.
    if (id.isEmpty() || id.contains(QLatin1Char(','))) {
        throw ArgumentError(QStringLiteral("paymentId"), state->kind->name + QStringLiteral("身份无效"));
    }
    const Json body = co_await getWith(state, state->kind->prefix + encodePathSegment(id), {});
    Json record;
    try {
        QString answeredId;
        std::tie(record, answeredId) = readRecord(*state->kind, JsonFields::member(body, "data"));
        // The reader has trimmed the answered id, so it is compared with the trimmed one asked
        // for.
        if (answeredId != id) {
            throw FormatError(state->kind->detailMismatch);
        }
    } catch (const FormatError &error) {
        throw ApiException(error.message(), std::nullopt, std::nullopt, std::current_exception());
    }
    co_return record;
}

// Does not pass through getWith, so the session check is handed to sendChecked, which also
// supplies the client and scope for the file listing.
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
    // Asked before the ids are looked at, so a missing delete right is reported ahead of a bad id.
    reader->guardWrite();
    QStringList ids;
    for (const QString &id : paymentIds) {
        const QString trimmed = id.trimmed();
        // Trimming comes before the duplicate test, so "12" and " 12 " are refused as a repeat.
        // One bad id refuses the whole call, before anything is sent.
        if (!isAsciiDigits(trimmed) || ids.contains(trimmed)) {
            throw ArgumentError(QStringLiteral("ids"), QStringLiteral("付款身份无效"));
        }
        ids.append(trimmed);
    }
    // Without this an empty list would send the delete to the bare prefix.
    if (ids.isEmpty()) {
        throw ArgumentError(QStringLiteral("ids"), QStringLiteral("付款身份无效"));
    }
    // All ids go in one request: 3 and 7 make a path ending in "3,7".
    const QString path = state->kind->prefix + ids.join(QLatin1Char(','));
    std::function<void()> before = [reader] { reader->guardWrite(); };
    // This check covers the session and the read right; the delete right is asked again once the
    // reply is here.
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
    // Comes after the right check, so a withdrawn right is reported even when the server refused
    // the delete as well.
    if (!response.success) {
        throw ApiException(response.message, std::nullopt, response.code);
    }
}

} // namespace

// Binds the routes to the given scope. The scope is copied into the reader rather than moved,
// because it is still compared with the registry's current one afterwards; having no current scope
// counts as changed.
AvPaymentListRoutes::AvPaymentListRoutes(const AvPaymentListKind &kind, Check canRead,
                                         ManagementDomainScope scope, SessionRegistry &registry,
                                         Check canDelete, ApiClient *client)
{
    const AvScopedReadTexts readTexts{kind.name + QStringLiteral("读取需要 AV 管理会话"),
                                      QStringLiteral("登录状态已变化，请重新进入 ") + kind.name,
                                      QStringLiteral("当前无删除权限"), QStringLiteral("当前无读取权限")};
    const std::optional<ManagementDomainScope> current = registry.managementDomainScope();
    // Without a read check every read is allowed.
    std::shared_ptr<AvScopedReader> reader =
        AvScopedReader::create(canRead ? std::move(canRead) : Check([] { return true; }), scope, registry,
                               client, readTexts, std::move(canDelete));
    if (!current || !(*current == scope)) {
        throw StateError(readTexts.changed);
    }
    // Stores the kind's address, so a temporary must not be passed as the kind.
    m_state = std::make_shared<State>(State{&kind, std::move(reader)});
}

// Passes the shared state instead of this, as the methods below do, so the task stays valid if the
// routes object is destroyed before the reply.
QCoro::Task<Json> AvPaymentListRoutes::get(QString path, QueryParameters parameters) const
{
    return getWith(m_state, std::move(path), std::move(parameters));
}

QCoro::Task<AvPaymentResult> AvPaymentListRoutes::list(QueryParameters parameters) const
{
    return listWith(m_state, std::move(parameters));
}

QCoro::Task<QString> AvPaymentListRoutes::summary(QueryParameters parameters) const
{
    return summaryWith(m_state, std::move(parameters));
}

// A refused id surfaces when the task is awaited, since the check runs inside the coroutine.
QCoro::Task<Json> AvPaymentListRoutes::detail(QString paymentId) const
{
    return detailWith(m_state, std::move(paymentId));
}

QCoro::Task<QList<UploadResult>> AvPaymentListRoutes::attachments(QString ids) const
{
    return attachmentsWith(m_state, std::move(ids));
}

// Bad ids and a missing right also arrive through the task, not from the call itself.
QCoro::Task<void> AvPaymentListRoutes::removeMany(QStringList paymentIds) const
{
    return removeManyWith(m_state, std::move(paymentIds));
}

// Not a coroutine: it throws straight from the call and sends nothing.
void AvPaymentListRoutes::ensureCurrent() const
{
    m_state->reader->guard();
}
