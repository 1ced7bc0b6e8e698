#pragma once

#include "core/decimal.h"
#include "core/json.h"
#include "core/net/api_operations.h"
#include "core/net/http_types.h"

#include <QCoro/QCoroTask>

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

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

    // The texts of a list of records named `noun`: "获取<noun>列表失败", "<noun>列表响应格式异常",
    // "<noun>列表行格式异常", "获取<noun>合计失败", "<noun>合计响应格式异常", "获取<noun>详情失败",
    // "<noun>身份不能为空", "<noun>详情响应格式异常", "<noun>详情与当前记录不一致", "<noun>身份无效" and
    // "删除<noun>失败" for both deletes.
    static PagedListRouteTexts of(QString prefix, QString idKey, const QString &noun);
};

// The factory routes of a paged business list over "<prefix>list", "<prefix>amount-summary" and
// "<prefix><id>": envelope checks, strict list bodies, the detail's identity and the delete id rules.
// Every failure is thrown with the list's own texts.
class PagedListRoutes final
{
public:
    // Reads one row of a list body into the caller's page; a FormatError fails the page.
    using RowReader = std::function<void(const Json &row)>;

    PagedListRoutes(ApiOperations operations, PagedListRouteTexts texts);

    // The rows, each handed to the reader in the order received, and the total.
    QCoro::Task<qint64> list(QueryParameters parameters, RowReader readRow) const;
    // The total of the filters: paging and sort are left out.
    QCoro::Task<Decimal> summary(QueryParameters parameters) const;
    // The "data" object, whose trimmed id must be the trimmed id; ArgumentError named by the id key
    // on a blank id before anything is sent.
    QCoro::Task<Json> detail(QString recordId) const;
    // ArgumentError "id" on a blank id or one holding ",", and nothing is sent.
    QCoro::Task<void> remove(QString recordId) const;
    // One request for the distinct trimmed ids; ArgumentError "ids" when there is none, or one is
    // blank or holds ",", and nothing is sent.
    QCoro::Task<void> removeMany(QStringList recordIds) const;

private:
    ApiOperations m_operations;
    PagedListRouteTexts m_texts;
};

// A page of a business list: its rows read by Row::fromJson, and the total.
template <typename Result, typename Row>
QCoro::Task<Result> pagedListPage(PagedListRoutes routes, QueryParameters parameters)
{
    Result result;
    const PagedListRoutes::RowReader readRow = [&result](const Json &row) {
        result.rows.append(Row::fromJson(row));
    };
    result.total = co_await routes.list(std::move(parameters), readRow);
    co_return result;
}
