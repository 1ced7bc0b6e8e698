#include "core/list/paged_list_routes.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/files/path_segments.h"
#include "core/json_fields.h"

#include <algorithm>

namespace {

using Texts = PagedListRouteTexts;

// The body's code; a failed one throws with "msg", else the operation's own text.
int checkedCode(const Json &body, const QString &fallback)
{
    const int code = Envelope::code(JsonFields::member(body, "code"));
    if (code != 0 && code != 200) {
        throw ApiException(Envelope::message(JsonFields::member(body, "msg"), fallback), std::nullopt, code);
    }
    return code;
}

QCoro::Task<qint64> listWith(ApiOperations::RawGet get, Texts texts, QueryParameters parameters,
                             PagedListRoutes::RowReader readRow)
{
    const Json body = co_await get(texts.prefix + QStringLiteral("list"), std::move(parameters));
    const int code = checkedCode(body, texts.listFailed);
    const Json &rows = JsonFields::member(body, "rows");
    const std::optional<qint64> total = Envelope::total(JsonFields::member(body, "total"));
    if (!rows.is_array() || !total) {
        throw ApiException(texts.listMalformed, std::nullopt, code);
    }
    try {
        for (const Json &row : rows) {
            if (!row.is_object()) {
                throw FormatError(texts.rowMalformed);
            }
            readRow(row);
        }
    } catch (const FormatError &error) {
        throw ApiException(error.message(), std::nullopt, code, std::current_exception());
    }
    co_return *total;
}

QCoro::Task<Decimal> summaryWith(ApiOperations::RawGet get, Texts texts, QueryParameters parameters)
{
    // The total covers every page in the list's order, so neither is sent.
    static const QStringList skipped{QStringLiteral("pageNum"), QStringLiteral("pageSize"),
                                     QStringLiteral("orderByColumn"), QStringLiteral("isAsc")};
    QueryParameters sent;
    for (auto &parameter : parameters) {
        if (!skipped.contains(parameter.first)) {
            sent.append(std::move(parameter));
        }
    }
    const Json body = co_await get(texts.prefix + QStringLiteral("amount-summary"), std::move(sent));
    checkedCode(body, texts.summaryFailed);
    // A number is read from its shortest text, so 0.1 stays 0.1.
    const std::optional<Decimal> total = Decimal::fromJson(JsonFields::member(body, "data"));
    if (!total) {
        throw ApiException(texts.summaryMalformed);
    }
    co_return *total;
}

QCoro::Task<Json> detailWith(ApiOperations::RawGet get, Texts texts, QString recordId)
{
    const QString id = recordId.trimmed();
    if (id.isEmpty()) {
        throw ArgumentError(texts.idKey, texts.detailBlankId);
    }
    const Json body = co_await get(texts.prefix + encodePathSegment(id), {});
    checkedCode(body, texts.detailFailed);
    const Json &data = JsonFields::member(body, "data");
    if (!data.is_object()) {
        throw ApiException(texts.detailMalformed);
    }
    if (JsonFields(data).text(texts.idKey.toUtf8().constData()).trimmed() != id) {
        throw ApiException(texts.detailMismatch);
    }
    co_return data;
}

QCoro::Task<void> removeWith(ApiOperations::Delete remove, Texts texts, QStringList recordIds,
                             QString argument, QString fallback)
{
    const bool invalid =
        recordIds.isEmpty() || std::any_of(recordIds.cbegin(), recordIds.cend(), [](const QString &id) {
            return id.trimmed().isEmpty() || id.contains(QLatin1Char(','));
        });
    if (invalid) {
        throw ArgumentError(argument, texts.idsInvalid);
    }
    QStringList ids;
    for (const QString &id : recordIds) {
        const QString encoded = encodePathSegment(id.trimmed());
        if (!ids.contains(encoded)) {
            ids.append(encoded);
        }
    }
    const ApiResponse response = co_await remove(texts.prefix + ids.join(QLatin1Char(',')));
    if (!response.success) {
        throw ApiException(response.message.isEmpty() ? fallback : response.message, std::nullopt,
                           response.code);
    }
}

} // namespace

PagedListRouteTexts PagedListRouteTexts::of(QString prefix, QString idKey, const QString &noun)
{
    PagedListRouteTexts texts;
    texts.prefix = std::move(prefix);
    texts.idKey = std::move(idKey);
    texts.listFailed = QStringLiteral("获取%1列表失败").arg(noun);
    texts.listMalformed = QStringLiteral("%1列表响应格式异常").arg(noun);
    texts.rowMalformed = QStringLiteral("%1列表行格式异常").arg(noun);
    texts.summaryFailed = QStringLiteral("获取%1合计失败").arg(noun);
    texts.summaryMalformed = QStringLiteral("%1合计响应格式异常").arg(noun);
    texts.detailFailed = QStringLiteral("获取%1详情失败").arg(noun);
    texts.detailBlankId = QStringLiteral("%1身份不能为空").arg(noun);
    texts.detailMalformed = QStringLiteral("%1详情响应格式异常").arg(noun);
    texts.detailMismatch = QStringLiteral("%1详情与当前记录不一致").arg(noun);
    texts.idsInvalid = QStringLiteral("%1身份无效").arg(noun);
    texts.removeFailed = QStringLiteral("删除%1失败").arg(noun);
    texts.removeManyFailed = texts.removeFailed;
    return texts;
}

PagedListRoutes::PagedListRoutes(ApiOperations operations, PagedListRouteTexts texts)
    : m_operations(std::move(operations))
    , m_texts(std::move(texts))
{}

QCoro::Task<qint64> PagedListRoutes::list(QueryParameters parameters, RowReader readRow) const
{
    return listWith(m_operations.rawGet, m_texts, std::move(parameters), std::move(readRow));
}

QCoro::Task<Decimal> PagedListRoutes::summary(QueryParameters parameters) const
{
    return summaryWith(m_operations.rawGet, m_texts, std::move(parameters));
}

QCoro::Task<Json> PagedListRoutes::detail(QString recordId) const
{
    return detailWith(m_operations.rawGet, m_texts, std::move(recordId));
}

QCoro::Task<void> PagedListRoutes::remove(QString recordId) const
{
    return removeWith(m_operations.del, m_texts, QStringList{std::move(recordId)}, QStringLiteral("id"),
                      m_texts.removeFailed);
}

QCoro::Task<void> PagedListRoutes::removeMany(QStringList recordIds) const
{
    return removeWith(m_operations.del, m_texts, std::move(recordIds), QStringLiteral("ids"),
                      m_texts.removeManyFailed);
}
