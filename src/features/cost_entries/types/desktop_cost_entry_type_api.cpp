/*
 * Sends the list, detail, create, update and delete requests for cost entry types under one base
 * path. Each public method copies the one operation it needs into a free coroutine along with the
 * arguments, so a running request does not depend on the API object. Reads check the body's code
 * first, then its shape, then the records against what was asked. Writes check the ids they are
 * given before sending and the reply afterwards.
 */
#include "features/cost_entries/types/desktop_cost_entry_type_api.h"

#include "core/api_response.h"
#include "core/base_data/desktop_base_data_api.h"
#include "core/errors.h"
#include "core/files/path_segments.h"
#include "core/json_fields.h"

#include <QtCore/QSet>

#include <algorithm>

namespace {

const QString basePath = QStringLiteral("/erp/base/cost-entry-type");

// A code that is no whole number gives no value instead of 0. The difference matters because
// ensureSuccess counts 0 as success.
std::optional<int> parsedCode(const Json &body)
{
    bool ok = false;
    const int code = JsonText::textOf(JsonFields::member(body, "code")).toInt(&ok, 10);
    return ok ? std::optional<int>(code) : std::nullopt;
}

// The body's code read from its text: 0 or 200 passes; anything else fails with the service's
// message. Gives the code.
int ensureSuccess(const Json &body)
{
    const std::optional<int> code = parsedCode(body);
    if (!code || (*code != 0 && *code != 200)) {
        throw ApiException(
            Envelope::message(JsonFields::member(body, "msg"), QStringLiteral("获取成本录入类型失败")),
            std::nullopt, code);
    }
    return *code;
}

void ensureWritten(const ApiResponse &response)
{
    DesktopBaseDataApi::ensureWritten(response, QStringLiteral("成本录入类型操作失败"));
}

// The trimmed id as one path segment.
QString identity(const QString &id)
{
    const QString trimmed = id.trimmed();
    if (trimmed.isEmpty()) {
        throw ArgumentError(QStringLiteral("id"), QStringLiteral("缺少成本录入类型记录身份"));
    }
    return encodePathSegment(trimmed);
}

QCoro::Task<DesktopCostEntryTypeListResult> listWith(ApiOperations::RawGet get,
                                                     DesktopCostEntryTypeQuery query)
{
    const QueryParameters parameters = query.toQueryParameters();
    const Json body = co_await get(basePath + QStringLiteral("/list"), parameters);
    const int code = ensureSuccess(body);
    // This may refer into body, so body has to stay alive until the loop below is done.
    const Json &rows = JsonFields::member(body, "rows");
    const std::optional<qint64> total = DesktopBaseDataApi::totalOf(JsonFields::member(body, "total"));
    if (!rows.is_array() || !total) {
        throw ApiException(QStringLiteral("成本录入类型分页响应格式异常"), std::nullopt, code);
    }
    DesktopCostEntryTypeListResult result;
    result.total = *total;
    for (const Json &row : rows) {
        if (!row.is_object()) {
            throw FormatError(QStringLiteral("成本录入类型行格式异常"));
        }
        result.rows.append(DesktopCostEntryType::fromJson(row));
    }
    // fromJson has already trimmed the ids, so two that differ only in outer spaces count as the
    // same one here.
    QSet<QString> ids;
    for (const DesktopCostEntryType &type : std::as_const(result.rows)) {
        ids.insert(type.typeId);
    }
    // One inconsistency rejects the whole page. With a page size of 20 and a total of 45, 20
    // distinct rows pass, while 21 rows or a repeated id fail; an empty page with total 0 passes.
    if (result.rows.size() > query.pageSize || result.rows.size() > result.total ||
        ids.size() != result.rows.size()) {
        throw ApiException(QStringLiteral("成本录入类型分页记录异常"), std::nullopt, code);
    }
    co_return result;
}

QCoro::Task<DesktopCostEntryType> detailWith(ApiOperations::RawGet get, QString id)
{
    // Done before the await, so a blank id fails without a request being sent.
    const QString segment = identity(id);
    const Json body = co_await get(basePath + QLatin1Char('/') + segment, {});
    const int code = ensureSuccess(body);
    const Json &data = JsonFields::member(body, "data");
    if (!data.is_object()) {
        throw ApiException(QStringLiteral("成本录入类型详情响应格式异常"), std::nullopt, code);
    }
    DesktopCostEntryType type = DesktopCostEntryType::fromJson(data);
    // Compared with the trimmed id, not with the encoded segment, whose text can differ: a request
    // for " 5 " accepts a record "5" and refuses any other.
    if (type.typeId != id.trimmed()) {
        throw ApiException(QStringLiteral("成本录入类型详情与当前记录不一致"), std::nullopt, code);
    }
    co_return type;
}

QCoro::Task<void> createWith(ApiOperations::Write post, DesktopCostEntryTypeForm form)
{
    // Tested without trimming, so even a single space in typeId is refused.
    if (!form.typeId.isEmpty()) {
        throw ArgumentError(QStringLiteral("typeId"), QStringLiteral("新增不能包含已有记录身份"),
                            form.typeId);
    }
    const Json body = form.toJson();
    ensureWritten(co_await post(basePath, body));
}

QCoro::Task<void> updateWith(ApiOperations::Write put, DesktopCostEntryTypeForm form)
{
    // Called only for its check on a blank id. The encoded segment is dropped because the update
    // goes to the base path itself.
    identity(form.typeId);
    const Json body = form.toJson();
    ensureWritten(co_await put(basePath, body));
}

QCoro::Task<void> removeManyWith(ApiOperations::Delete remove, QStringList ids)
{
    QStringList trimmed;
    for (const QString &id : ids) {
        trimmed.append(id.trimmed());
    }
    // The comma separates ids in the delete path, so an id containing one would read as two
    // records.
    const bool bad = std::any_of(trimmed.cbegin(), trimmed.cend(), [](const QString &id) {
        return id.isEmpty() || id.contains(QLatin1Char(','));
    });
    // The batch is refused as a whole before anything is sent. An empty list fails too, as does a
    // repeat after trimming, such as "4" and " 4".
    if (trimmed.isEmpty() || bad ||
        QSet<QString>(trimmed.cbegin(), trimmed.cend()).size() != trimmed.size()) {
        throw ArgumentError(QStringLiteral("ids"), QStringLiteral("删除记录身份无效"));
    }
    QStringList segments;
    // Each id is encoded on its own and joined afterwards, which keeps the separating commas
    // literal: "4" and "7" give a path ending in "/4,7".
    for (const QString &id : std::as_const(trimmed)) {
        segments.append(identity(id));
    }
    ensureWritten(co_await remove(basePath + QLatin1Char('/') + segments.join(QLatin1Char(','))));
}

} // namespace

DesktopCostEntryTypeApi::DesktopCostEntryTypeApi(ApiOperations operations)
    : m_operations(std::move(operations))
{}

QCoro::Task<DesktopCostEntryTypeListResult>
DesktopCostEntryTypeApi::list(DesktopCostEntryTypeQuery query) const
{
    return listWith(m_operations.rawGet, std::move(query));
}

QCoro::Task<DesktopCostEntryType> DesktopCostEntryTypeApi::detail(QString id) const
{
    return detailWith(m_operations.rawGet, std::move(id));
}

QCoro::Task<void> DesktopCostEntryTypeApi::create(DesktopCostEntryTypeForm form) const
{
    return createWith(m_operations.post, std::move(form));
}

QCoro::Task<void> DesktopCostEntryTypeApi::update(DesktopCostEntryTypeForm form) const
{
    return updateWith(m_operations.put, std::move(form));
}

QCoro::Task<void> DesktopCostEntryTypeApi::removeMany(QStringList ids) const
{
    return removeManyWith(m_operations.del, std::move(ids));
}
