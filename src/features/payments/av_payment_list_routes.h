#pragma once

#include "core/files/upload_result.h"
#include "core/json.h"
#include "core/net/http_types.h"
#include "core/session/management_domain_scope.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class ApiClient;
class SessionRegistry;

// What tells one av payment list apart: its name ("AV 项目付款", "AV 综合付款"), from which the other
// texts are made, the text of a detail of another payment, its route prefix ("/av/…/payment/") and
// how its records read.
struct AvPaymentListKind
{
    struct Field
    {
        const char *key;
        // An id: absent, a text or an integer, trimmed, empty counting as absent; else a text: the
        // text form of a text or a number, untrimmed.
        bool id = false;
    };

    QString name;
    QString detailMismatch;
    QString prefix;
    // The fields after the required "paymentId", in the order they are read and stand in the detail
    // map.
    std::vector<Field> fields;
    // Whether an absent field stands in the detail map as null rather than being left out.
    bool absentAsNull = false;
};

// The filters the av queries of both payment kinds send alike; each kind adds its own and sends them
// in its route's order.
struct AvPaymentQuery
{
    int pageNum = 1;
    int pageSize = 10;
    QString billNo;
    QString paymentMethod;
    QString supplierName;
    QString payeeName;
    QString invoiceStatus;
    QString status;
    QString approveStatus;
    QString beginTime;
    QString endTime;
    QString orderByColumn;
    QString isAsc;
};

// A page of av payments: each record as its detail map (the keys the list and the detail dialog read
// in both domains), and the total.
struct AvPaymentResult
{
    QList<Json> records;
    qint64 total = 0;
};

// ArgumentError "<name>分页或时间范围无效" unless page and size are above 0 and the range has both
// ends or neither.
void checkAvPaymentListPaging(const AvPaymentListKind &kind, int pageNum, int pageSize,
                              const QString &beginTime, const QString &endTime);

// The av routes of a payment list kind, bound to one av management session: the scope and the read
// right are checked before and after every request and replies are read strictly, each record by
// the kind's fields ("<name>数据格式异常" for one that is no object, "<name>缺少 paymentId",
// "<name> <key> 格式异常" for a value of another type). Useless once the scope changes; never
// rebound. Copies share their session.
class AvPaymentListRoutes
{
public:
    using Check = std::function<bool()>;
    struct State;

    // Throws ArgumentError "<name>读取需要 AV 管理会话" unless the scope is of the av domain and the
    // client (the management realm's by default) serves the management realm, and the scope error
    // when the scope is no longer the current one. The kind outlives the routes.
    AvPaymentListRoutes(const AvPaymentListKind &kind, Check canRead, ManagementDomainScope scope,
                        SessionRegistry &registry, Check canDelete = {}, ApiClient *client = nullptr);

    // The body of a GET whose envelope succeeded; "读取 <name>失败" when its msg is blank.
    QCoro::Task<Json> get(QString path, QueryParameters parameters) const;
    // "<prefix>list": the records and the total; repeated ids or a total below the records fail.
    QCoro::Task<AvPaymentResult> list(QueryParameters parameters) const;
    // "<prefix>amount-summary": the total's plain decimal text as sent.
    QCoro::Task<QString> summary(QueryParameters parameters) const;
    // "<prefix><id>": the record, whose id must be the trimmed id (the kind's mismatch text for
    // another payment's); ArgumentError "<name>身份无效" for a blank id or one holding "," before
    // anything is sent.
    QCoro::Task<Json> detail(QString paymentId) const;
    // The stored files of the comma-separated ids, read under the session's scope.
    QCoro::Task<QList<UploadResult>> attachments(QString ids) const;
    // Behind the delete right, asked again after the request; ArgumentError "付款身份无效" unless the
    // ids are distinct digit strings.
    QCoro::Task<void> removeMany(QStringList paymentIds) const;

    // StateError "登录状态已变化，请重新进入 <name>" or "当前无读取权限".
    void ensureCurrent() const;

private:
    std::shared_ptr<State> m_state;
};

// The av reads and deletes of one payment list over the routes of its query's kind
// (`Query::listKind()`), the list and the total of a query of the list's own. A list with reads of
// its own derives from it. Copies share their session.
template <typename Query>
class AvPaymentListApi : protected AvPaymentListRoutes
{
public:
    using Check = AvPaymentListRoutes::Check;

    // Throws ArgumentError "<name>读取需要 AV 管理会话" unless the scope is of the av domain and the
    // client (the management realm's by default) serves the management realm, and the scope error
    // when the scope is no longer the current one. Without a delete check nothing is deleted.
    AvPaymentListApi(Check canRead, ManagementDomainScope scope, SessionRegistry &registry,
                     Check canDelete = {}, ApiClient *client = nullptr)
        : AvPaymentListRoutes(Query::listKind, std::move(canRead), std::move(scope), registry,
                              std::move(canDelete), client)
    {}
    using AvPaymentListRoutes::attachments;
    using AvPaymentListRoutes::detail;
    using AvPaymentListRoutes::ensureCurrent;
    using AvPaymentListRoutes::removeMany;

    // A page: its records and the total. The query's refusal fails the task before anything is sent.
    QCoro::Task<AvPaymentResult> list(Query query) const { return pageOf(routes(), std::move(query)); }
    // The total's decimal text as sent, of the query with its page and sort.
    QCoro::Task<QString> summary(Query query) const { return summaryOf(routes(), std::move(query)); }

protected:
    const AvPaymentListRoutes &routes() const { return *this; }

private:
    static QCoro::Task<AvPaymentResult> pageOf(AvPaymentListRoutes routes, Query query)
    {
        QueryParameters parameters = query.toQueryParameters();
        co_return co_await routes.list(std::move(parameters));
    }
    static QCoro::Task<QString> summaryOf(AvPaymentListRoutes routes, Query query)
    {
        QueryParameters parameters = query.toQueryParameters();
        co_return co_await routes.summary(std::move(parameters));
    }
};

// The av query of a payment list query: the paging, the filters both lists name alike, the range (an
// absent end as an empty text) and the sort; the list adds its own filters.
template <typename AvQuery, typename Query>
AvQuery avPaymentQueryOf(const Query &query)
{
    AvQuery avQuery;
    avQuery.pageNum = query.pageNum;
    avQuery.pageSize = query.pageSize;
    avQuery.payeeName = query.payeeName;
    avQuery.paymentMethod = query.paymentMethod;
    avQuery.invoiceStatus = query.invoiceStatus;
    avQuery.approveStatus = query.approveStatus;
    avQuery.beginTime = query.beginTime.value_or(QString());
    avQuery.endTime = query.endTime.value_or(QString());
    avQuery.orderByColumn = query.orderByColumn;
    avQuery.isAsc = query.isAsc;
    return avQuery;
}

// The list rows of an av page: each record's detail map read by Row::fromJson, the total kept.
template <typename Result, typename Row>
QCoro::Task<Result> avPaymentRowsOf(QCoro::Task<AvPaymentResult> page)
{
    const AvPaymentResult avPage = co_await std::move(page);
    Result result;
    result.total = avPage.total;
    result.rows.reserve(avPage.records.size());
    for (const Json &record : avPage.records) {
        result.rows.append(Row::fromJson(record));
    }
    co_return result;
}
