/*
 * Sends the board's reads through one injected GET and turns the answers into rows with a total, a
 * summary or option labels. The repository passes calls to the API, whose public methods work out
 * path and parameters and start a free coroutine. Those coroutines own the callable and their
 * arguments, so a running read doesn't need the API object that started it.
 */
#include "features/expenses/desktop_expenditure_api.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/json_fields.h"
#include "core/net/envelope_rows.h"
#include "core/net/page_payload.h"

namespace {

const QString listPath = QStringLiteral("/erp/finance/query/payable/list");
const QString summaryPath = QStringLiteral("/erp/finance/query/payable/summary");
const QString costTypesPath = QStringLiteral("/erp/base/cost-entry-type/options");

const PagePayloadTexts listTexts{QStringLiteral("获取支出看板列表失败"),
                                 QStringLiteral("支出看板列表响应格式异常"),
                                 QStringLiteral("支出看板列表行格式异常")};

// One option list: the names of its value and label keys and its texts.
struct OptionsShape
{
    // Both keys are given as string literals, so the pointers stay valid when the struct is copied
    // into a coroutine.
    const char *valueKey;
    const char *labelKey;
    // Passed to the check of the response code.
    QString failed;
    // Thrown when the data is no array.
    QString malformed;
    // Thrown when one entry can't be used; that entry fails the whole list.
    QString entryMalformed;
};

// The code is checked before the data, so a failed answer is reported as such and not as a
// malformed one. An empty array is valid and gives no options.
DesktopExpenditureOptions optionsOfBody(const Json &body, const OptionsShape &shape)
{
    checkedResponseCode(body, shape.failed);
    const Json &data = JsonFields::member(body, "data");
    if (!data.is_array()) {
        throw FormatError(shape.malformed);
    }
    DesktopExpenditureOptions options;
    for (const Json &entry : data) {
        const Json &value = JsonFields::member(entry, shape.valueKey);
        const Json &label = JsonFields::member(entry, shape.labelKey);
        // The value may be of various kinds as long as it is not null, since it becomes a text id
        // below. The label has to be a string, though an empty one passes.
        if (!entry.is_object() || value.is_null() || !label.is_string()) {
            throw FormatError(shape.entryMalformed);
        }
        options.insert(readStringId(value), QString::fromStdString(label.get<std::string>()));
    }
    return options;
}

QCoro::Task<DesktopExpenditureListResult> readList(ApiOperations::RawGet read, QueryParameters parameters)
{
    const Json body = co_await read(listPath, std::move(parameters));
    PagePayloadRows<DesktopExpenditureRow> page = readPagePayloadRows<DesktopExpenditureRow>(body, listTexts);
    co_return DesktopExpenditureListResult{std::move(page.rows), page.total};
}

QCoro::Task<DesktopExpenditureSummary> readSummary(ApiOperations::RawGet read, QueryParameters parameters)
{
    const Json body = co_await read(summaryPath, std::move(parameters));
    const CheckedDataObject checked = checkedDataObject(body, QStringLiteral("获取支出看板汇总失败"),
                                                        QStringLiteral("支出看板汇总响应格式异常"));
    // A record that fromJson refuses is reported with the code its body carried. The lambda may
    // refer to the local because it has run by the time the result is returned.
    co_return readWithResponseCode(checked.code,
                                   [&checked] { return DesktopExpenditureSummary::fromJson(checked.data); });
}

// The shape is taken by value because callers pass a temporary, which is gone once they have
// returned the task.
QCoro::Task<DesktopExpenditureOptions> readOptions(ApiOperations::RawGet read, QString path,
                                                   QueryParameters parameters, OptionsShape shape)
{
    const Json body = co_await read(std::move(path), std::move(parameters));
    co_return optionsOfBody(body, shape);
}

} // namespace

// An empty callable is replaced here once, so the reads call m_read without testing it.
DesktopExpenditureApi::DesktopExpenditureApi(ApiOperations::RawGet read)
    : m_read(read ? std::move(read) : ApiOperations::management().rawGet)
{}

QCoro::Task<DesktopExpenditureListResult> DesktopExpenditureApi::list(DesktopExpenditureQuery query) const
{
    // The query's refusals come before anything is sent.
    return readList(m_read, query.toQueryParameters());
}

// The parameters are built in this plain function, so a refused query throws from the call itself
// and no task is returned.
QCoro::Task<DesktopExpenditureSummary> DesktopExpenditureApi::summary(DesktopExpenditureQuery query) const
{
    return readSummary(m_read, query.toQueryParameters());
}

// Asks for a single page of 500 enabled types and never for a second, so the options hold no more
// than that one answer brings.
QCoro::Task<DesktopExpenditureOptions> DesktopExpenditureApi::costTypes() const
{
    return readOptions(m_read, costTypesPath,
                       {{QStringLiteral("pageNum"), QStringLiteral("1")},
                        {QStringLiteral("pageSize"), QStringLiteral("500")},
                        {QStringLiteral("status"), QStringLiteral("enabled")}},
                       {"typeId", "typeName", QStringLiteral("获取成本类型失败"),
                        QStringLiteral("成本类型响应格式异常"), QStringLiteral("成本类型格式异常")});
}

// Sends no parameters and labels every entry the answer holds.
QCoro::Task<DesktopExpenditureOptions> DesktopExpenditureApi::methods() const
{
    return readOptions(m_read, dictDataPath(QStringLiteral("erp_payment_method")), {},
                       {"dictValue", "dictLabel", QStringLiteral("获取付款方式失败"),
                        QStringLiteral("付款方式响应格式异常"), QStringLiteral("付款方式格式异常")});
}

DesktopExpenditureRepository::DesktopExpenditureRepository(DesktopExpenditureApi api)
    : m_api(std::move(api))
{}

QCoro::Task<DesktopExpenditureListResult>
DesktopExpenditureRepository::loadPage(DesktopExpenditureQuery query) const
{
    return m_api.list(std::move(query));
}

QCoro::Task<DesktopExpenditureSummary>
DesktopExpenditureRepository::loadSummary(DesktopExpenditureQuery query) const
{
    return m_api.summary(std::move(query));
}

QCoro::Task<DesktopExpenditureOptions> DesktopExpenditureRepository::costTypes() const
{
    return m_api.costTypes();
}

QCoro::Task<DesktopExpenditureOptions> DesktopExpenditureRepository::methods() const
{
    return m_api.methods();
}

// Not a coroutine: the refusal leaves the call at once rather than waiting in a task. The two
// removals below behave the same way.
QCoro::Task<DesktopExpenditureRow> DesktopExpenditureRepository::loadDetail(QString) const
{
    throw StateError(QStringLiteral("支出看板没有单独的明细读取"));
}

QCoro::Task<void> DesktopExpenditureRepository::remove(QString) const
{
    throw StateError(QStringLiteral("支出看板不支持删除"));
}

QCoro::Task<void> DesktopExpenditureRepository::removeMany(QStringList) const
{
    throw StateError(QStringLiteral("支出看板不支持删除"));
}
