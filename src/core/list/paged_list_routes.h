#pragma once

#include "core/decimal.h"
#include "core/json.h"
#include "core/json_row_stream.h"
#include "core/net/api_operations.h"
#include "core/net/http_types.h"

#include <QCoro/QCoroTask>

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <string_view>
#include <vector>

// The texts one business list's factory routes fail with, the prefix they share and the key of a
// record's id.
struct PagedListRouteTexts
{
    // "/erp/…/": the list, summary, detail and delete paths start with it.
    QString prefix;
    // The detail record's id key, also the argument a blank detail id is reported under.
    QString idKey;
    QString listFailed;
    QString listMalformed;
    QString rowMalformed;
    QString summaryFailed;
    QString summaryMalformed;
    QString detailFailed;
    QString detailBlankId;
    QString detailMalformed;
    QString detailMismatch;
    QString idsInvalid;
    QString removeFailed;
    QString removeManyFailed;
    // The arguments a refused delete of one id and of several is reported under.
    QString removeArgument = QStringLiteral("id");
    QString removeManyArgument = QStringLiteral("ids");
    // The amount total's route after the prefix, and whether the page and sort go with its filters.
    QString summaryRoute = QStringLiteral("amount-summary");
    bool summarySendsPaging = false;
    // Where the total stands when the data is an object: the first of these keys whose value is not
    // null; none: the data is the total itself.
    QStringList summaryKeys = {};
    // A list row that is no object is passed over instead of failing the page.
    bool skipsRowsOfNoObject = false;
    // A detail whose record carries no id is taken as the record asked for.
    bool detailAcceptsBlankId = false;
    // A delete of several ids passes over the blank ones and deletes the rest; with none left, or
    // when this is off, a blank id refuses the whole delete.
    bool removeDropsBlankIds = false;
    // Whether a detail that is malformed or another record's fails with the body's code, as list
    // failures do.
    bool detailFailuresCarryCode = false;

    // The texts of a list of records named `noun`: "获取<noun>列表失败", "<noun>列表响应格式异常",
    // "<noun>列表行格式异常", "获取<noun>合计失败", "<noun>合计响应格式异常", "获取<noun>详情失败",
    // "<noun>身份不能为空", "<noun>详情响应格式异常", "<noun>详情与当前记录不一致", "<noun>身份无效" and
    // "删除<noun>失败" for both deletes.
    static PagedListRouteTexts of(QString prefix, QString idKey, const QString &noun);
};

// Reads one row of a list body into the caller's page; a FormatError fails the page.
using PagedListRowReader = std::function<void(const Json &row)>;

// How a list answer's rows are read straight from its text as it is parsed, with no tree built for them.
struct PagedListRowStream
{
    // The keys `read` reads.
    std::vector<std::string_view> keys;
    // Drops what was read: called before each parse of an answer (a request sent again is parsed again).
    std::function<void()> restart;
    // Each object row in the order received; a FormatError fails the page as a malformed row does. It
    // runs where the answer is parsed: on the thread pool for a long one.
    std::function<void(const JsonRowTexts &row)> read;
};

// A list answer whose envelope and shape passed the checks: its rows are read where the caller
// chooses (a long page on the thread pool).
struct PagedListAnswer
{
    Json body;
    qint64 total = 0;
    int code = 0;
    QString rowMalformed;
    bool skipsRowsOfNoObject = false;

    const Json &rows() const;
    // Each row handed to the reader in the order received; a row that is no object (unless such rows
    // are passed over), or one the reader refuses with a FormatError, fails the page with the body's code.
    void readRows(const PagedListRowReader &readRow) const;
};

// The factory routes of a paged business list over "<prefix>list", "<prefix><summary route>" and
// "<prefix><id>": envelope checks, strict list bodies, the detail's identity and the delete id rules.
// Every failure is thrown with the list's own texts.
class PagedListRoutes final
{
public:
    using RowReader = PagedListRowReader;

    PagedListRoutes(ApiOperations operations, PagedListRouteTexts texts);

    // The answer of one page, its rows not read yet.
    QCoro::Task<PagedListAnswer> listAnswer(QueryParameters parameters) const;
    // The rows, each handed to the reader in the order received, and the total.
    QCoro::Task<qint64> list(QueryParameters parameters, RowReader readRow) const;
    // Whether listStreamed can be used: the routes' GET is a ReadingRawGet (a client's own or the av
    // route adapter's; any other wrapper's answers are handed through it parsed whole).
    bool streamsRows() const;
    // The total of a page whose rows were handed to the stream as its answer was parsed, with the
    // checks, their order and the texts of `list`: a refused row fails the page only once the envelope
    // passed. Only where streamsRows().
    QCoro::Task<qint64> listStreamed(QueryParameters parameters, PagedListRowStream stream) const;
    // The total of the filters: paging and sort are left out unless the texts send them.
    QCoro::Task<Decimal> summary(QueryParameters parameters) const;
    // The "data" object, whose trimmed id must be the trimmed id; ArgumentError named by the id key
    // on a blank id before anything is sent.
    QCoro::Task<Json> detail(QString recordId) const;
    // ArgumentError (the remove argument) on a blank id, a dot segment or one holding ",", and nothing
    // is sent.
    QCoro::Task<void> remove(QString recordId) const;
    // One request for the distinct trimmed ids; ArgumentError (the remove-many argument) when there is
    // none, or one is blank, a dot segment or holds ",", and nothing is sent.
    QCoro::Task<void> removeMany(QStringList recordIds) const;

private:
    ApiOperations m_operations;
    PagedListRouteTexts m_texts;
};

// The page of an answer: its rows read by Row::fromJson, and the total.
template <typename Result, typename Row>
Result pagedListPageOf(const PagedListAnswer &answer)
{
    Result result;
    result.total = answer.total;
    result.rows.reserve(qsizetype(answer.rows().size()));
    answer.readRows([&result](const Json &row) { result.rows.append(Row::fromJson(row)); });
    return result;
}

// A page of a business list: its rows read by Row::fromJson, and the total.
template <typename Result, typename Row>
QCoro::Task<Result> pagedListPage(PagedListRoutes routes, QueryParameters parameters)
{
    QCoro::Task<PagedListAnswer> load = routes.listAnswer(std::move(parameters));
    const PagedListAnswer answer = co_await std::move(load);
    co_return pagedListPageOf<Result, Row>(answer);
}
