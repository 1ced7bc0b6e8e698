/*
 * Reads the wage list, its summary and the dictionaries through one injected GET. Each public
 * method of the api hands a copy of that read and its own arguments to a free coroutine, which
 * builds the request, awaits the answer, checks it and converts it. Since the coroutine owns
 * everything it uses, a running request does not depend on the api object staying alive. The
 * repository passes its calls on to the api unchanged.
 */
#include "features/finance_reports/desktop_financial_wage_api.h"

#include "core/errors.h"
#include "core/json_fields.h"
#include "core/net/page_payload.h"

namespace {

// Settles the default once, at construction, so the coroutines below call their read without
// testing it.
ApiOperations::RawGet readOrDefault(ApiOperations::RawGet read)
{
    return read ? std::move(read) : ApiOperations::management().rawGet;
}

// Both arguments come by value on purpose: a coroutine keeps its parameters across a suspension,
// while a reference could outlive what it points to.
QCoro::Task<DesktopFinancialWageListResult> listWith(ApiOperations::RawGet read,
                                                     DesktopFinancialWageQuery query)
{
    // Built before the request, so invalid paging sends nothing. The error is thrown inside the
    // coroutine and therefore reaches whoever awaits the task, not the plain call to `list`.
    const QueryParameters parameters = query.toQueryParameters();
    const Json body = co_await read(QStringLiteral("/erp/finance/query/worker-wage/list"), parameters);
    // The three texts stand, in order, for a refused answer, an answer without a page and an item
    // that is no object.
    const auto page = readPagePayloadRows<DesktopFinancialWageRow>(
        body, {QStringLiteral("获取财务工资列表失败"), QStringLiteral("财务工资列表响应格式异常"),
               QStringLiteral("财务工资列表行格式异常")});
    co_return DesktopFinancialWageListResult{page.rows, page.total};
}

QCoro::Task<DesktopFinancialWageSummary> summaryWith(ApiOperations::RawGet read,
                                                     DesktopFinancialWageQuery query)
{
    const QueryParameters parameters = query.toQueryParameters();
    const Json body = co_await read(QStringLiteral("/erp/finance/query/worker-wage/summary"), parameters);
    const CheckedDataObject data = checkedDataObject(body, QStringLiteral("获取财务工资汇总失败"),
                                                     QStringLiteral("财务工资汇总响应格式异常"));
    co_return readWithResponseCode(data.code,
                                   [&data] { return DesktopFinancialWageSummary::fromJson(data.data); });
}

QCoro::Task<QList<DesktopWageDictionaryOption>> dictionaryWith(ApiOperations::RawGet read, QString key)
{
    // The key is turned into a type before the path is built, so only the types `typeOf` knows can
    // end up in the path. The `workType` key, for one, reads
    // "/system/dict/data/type/erp_price_work_type".
    const QString type = DesktopWageDictionaries::typeOf(key);
    if (type.isEmpty()) {
        throw ArgumentError(QStringLiteral("key"), QStringLiteral("未知工资字典"), key);
    }
    const Json body = co_await read(QStringLiteral("/system/dict/data/type/") + type, {});
    // Checked before "data" is looked at, so a refused answer reports the service's own message
    // and not a format error.
    checkedResponseCode(body, QStringLiteral("获取工资字典失败"));
    const Json &data = JsonFields::member(body, "data");
    if (!data.is_array()) {
        throw FormatError(QStringLiteral("工资字典响应格式异常"));
    }
    QList<DesktopWageDictionaryOption> options;
    options.reserve(qsizetype(data.size()));
    for (const Json &item : data) {
        const Json &value = JsonFields::member(item, "dictValue");
        const Json &label = JsonFields::member(item, "dictLabel");
        // One bad entry refuses the whole dictionary, so no list with gaps is returned. The value
        // may be of another JSON type than text as long as it is not null, but the label must be
        // text; "listClass" is not checked.
        if (!item.is_object() || value.is_null() || !label.is_string()) {
            throw FormatError(QStringLiteral("工资字典格式异常"));
        }
        const JsonFields fields(item);
        options.append({fields.text("dictValue"), fields.text("dictLabel"), fields.text("listClass")});
    }
    co_return options;
}

} // namespace

DesktopFinancialWageApi::DesktopFinancialWageApi(ApiOperations::RawGet read)
    : m_read(readOrDefault(std::move(read)))
{}

QCoro::Task<DesktopFinancialWageListResult>
DesktopFinancialWageApi::list(DesktopFinancialWageQuery query) const
{
    return listWith(m_read, std::move(query));
}

QCoro::Task<DesktopFinancialWageSummary>
DesktopFinancialWageApi::summary(DesktopFinancialWageQuery query) const
{
    return summaryWith(m_read, std::move(query));
}

QCoro::Task<QList<DesktopWageDictionaryOption>> DesktopFinancialWageApi::dictionary(QString key) const
{
    return dictionaryWith(m_read, std::move(key));
}

DesktopFinancialWageRepository::DesktopFinancialWageRepository(DesktopFinancialWageApi api)
    : m_api(std::move(api))
{}

QCoro::Task<DesktopFinancialWageListResult>
DesktopFinancialWageRepository::loadPage(DesktopFinancialWageQuery query) const
{
    return m_api.list(std::move(query));
}

QCoro::Task<DesktopFinancialWageSummary>
DesktopFinancialWageRepository::loadSummary(DesktopFinancialWageQuery query) const
{
    return m_api.summary(std::move(query));
}

QCoro::Task<QList<DesktopWageDictionaryOption>>
DesktopFinancialWageRepository::loadDictionary(QString key) const
{
    return m_api.dictionary(std::move(key));
}
