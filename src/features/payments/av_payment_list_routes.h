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
#include <optional>
#include <utility>

class ApiClient;
class SessionRegistry;

// What tells one av payment list's texts apart: its name ("AV 项目付款", "AV 综合付款"), from which
// the other texts are made, and the text of a detail of another payment.
struct AvPaymentListTexts
{
    QString name;
    QString detailMismatch;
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

// What the av records of both payment kinds hold alike, as read; absent values stay absent.
struct AvPaymentRecord
{
    // Trimmed ids.
    QString paymentId;
    std::optional<QString> supplierId;
    // Text forms, untrimmed.
    std::optional<QString> billNo;
    std::optional<QString> paymentAmount;
    std::optional<QString> paymentMethod;
    std::optional<QString> supplierName;
    std::optional<QString> payeeName;
    std::optional<QString> bankName;
    std::optional<QString> bankAccount;
    std::optional<QString> invoiceStatus;
    std::optional<QString> invoiceType;
    std::optional<QString> taxRate;
    // Comma-separated object-storage ids.
    std::optional<QString> attachmentUrl;
    std::optional<QString> status;
    std::optional<QString> approveStatus;
    std::optional<QString> remark;
    std::optional<QString> createTime;
    std::optional<QString> createByName;

    friend bool operator==(const AvPaymentRecord &, const AvPaymentRecord &) = default;
};

// ArgumentError "<name>分页或时间范围无效" unless page and size are above 0 and the range has both
// ends or neither.
void checkAvPaymentListPaging(const AvPaymentListTexts &texts, int pageNum, int pageSize,
                              const QString &beginTime, const QString &endTime);

// Reads the fields of one av payment record strictly; failures are FormatErrors with the list's
// texts.
class AvPaymentRecordReader final
{
public:
    // "<name>数据格式异常" unless the value is an object.
    AvPaymentRecordReader(const Json &value, AvPaymentListTexts texts);

    // An id: absent, a text or an integer, trimmed; empty counts as absent. "<name> <key> 格式异常"
    // for any other value.
    std::optional<QString> id(const char *key) const;
    // As id, but "<name>缺少 <key>" when absent.
    QString requiredId(const char *key) const;
    // The text form of a text or a number, untrimmed; "<name> <key> 格式异常" for any other value.
    std::optional<QString> text(const char *key) const;

private:
    [[noreturn]] void fail(const char *key) const;

    const Json &m_value;
    AvPaymentListTexts m_texts;
};

// The av routes of a payment list under one prefix ("/av/…/payment/"), bound to one av management
// session: the scope and the read right are checked before and after every request and replies are
// read strictly. Useless once the scope changes; never rebound. Copies share their session.
class AvPaymentListRoutes final
{
public:
    using Check = std::function<bool()>;
    // Reads one record into the caller's value and answers its payment id.
    using RecordReader = std::function<QString(const Json &record)>;
    struct State;

    // Throws ArgumentError "<name>读取需要 AV 管理会话" unless the scope is of the av domain and the
    // client (the management realm's by default) serves the management realm, and the scope error
    // when the scope is no longer the current one.
    AvPaymentListRoutes(AvPaymentListTexts texts, QString prefix, Check canRead, ManagementDomainScope scope,
                        SessionRegistry &registry, Check canDelete = {}, ApiClient *client = nullptr);

    // The body of a GET whose envelope succeeded; "读取 <name>失败" when its msg is blank.
    QCoro::Task<Json> get(QString path, QueryParameters parameters) const;
    // "<prefix>list": every record handed to the reader, the total; repeated ids or a total below the
    // records fail.
    QCoro::Task<qint64> list(QueryParameters parameters, RecordReader readRecord) const;
    // "<prefix>amount-summary": the total's plain decimal text as sent.
    QCoro::Task<QString> summary(QueryParameters parameters) const;
    // "<prefix><id>": the record handed to the reader, whose id must be the trimmed id;
    // ArgumentError "<name>身份无效" for a blank id or one holding "," before anything is sent.
    QCoro::Task<void> detail(QString paymentId, RecordReader readRecord) const;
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

// The av reads and deletes of one payment list over its routes, records read by Record::fromJson.
// A list's API derives from it for its texts, its prefix and its own reads. Copies share their
// session.
template <typename Query, typename Record, typename Result>
class AvPaymentListApi
{
public:
    using Check = AvPaymentListRoutes::Check;

    // A page: its records and the total. The query's refusal fails the task before anything is sent.
    QCoro::Task<Result> list(Query query) const { return pageOf(m_routes, std::move(query)); }
    // The total's decimal text as sent, of the query with its page and sort.
    QCoro::Task<QString> summary(Query query) const { return summaryOf(m_routes, std::move(query)); }
    // "<name>身份无效" for a blank id or one holding ","; the list's mismatch text for another
    // payment's.
    QCoro::Task<Record> detail(QString paymentId) const { return recordOf(m_routes, std::move(paymentId)); }
    QCoro::Task<QList<UploadResult>> attachments(QString ids) const
    {
        return m_routes.attachments(std::move(ids));
    }
    // "当前无删除权限" without the delete right (asked again after the request); "付款身份无效"
    // unless the ids are distinct digit strings.
    QCoro::Task<void> removeMany(QStringList paymentIds) const
    {
        return m_routes.removeMany(std::move(paymentIds));
    }

    // StateError "登录状态已变化，请重新进入 <name>" or "当前无读取权限".
    void ensureCurrent() const { m_routes.ensureCurrent(); }

protected:
    explicit AvPaymentListApi(AvPaymentListRoutes routes)
        : m_routes(std::move(routes))
    {}

    const AvPaymentListRoutes &routes() const { return m_routes; }

private:
    static QCoro::Task<Result> pageOf(AvPaymentListRoutes routes, Query query)
    {
        QueryParameters parameters = query.toQueryParameters();
        Result result;
        const AvPaymentListRoutes::RecordReader readRecord = [&result](const Json &value) {
            result.records.append(Record::fromJson(value));
            return result.records.constLast().paymentId;
        };
        result.total = co_await routes.list(std::move(parameters), readRecord);
        co_return result;
    }
    static QCoro::Task<QString> summaryOf(AvPaymentListRoutes routes, Query query)
    {
        QueryParameters parameters = query.toQueryParameters();
        co_return co_await routes.summary(std::move(parameters));
    }
    static QCoro::Task<Record> recordOf(AvPaymentListRoutes routes, QString paymentId)
    {
        Record record;
        const AvPaymentListRoutes::RecordReader readRecord = [&record](const Json &value) {
            record = Record::fromJson(value);
            return record.paymentId;
        };
        co_await routes.detail(std::move(paymentId), readRecord);
        co_return record;
    }

    AvPaymentListRoutes m_routes;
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
template <typename Result, typename Row, typename AvResult>
QCoro::Task<Result> avPaymentRowsOf(QCoro::Task<AvResult> page)
{
    const AvResult avPage = co_await std::move(page);
    Result result;
    result.total = avPage.total;
    result.rows.reserve(avPage.records.size());
    for (const auto &record : avPage.records) {
        result.rows.append(Row::fromJson(record.toDetailJson()));
    }
    co_return result;
}

// The detail map of an av record, the keys the detail dialog reads in both domains.
template <typename Record>
QCoro::Task<Json> avPaymentDetailMapOf(QCoro::Task<Record> detail)
{
    const Record record = co_await std::move(detail);
    co_return record.toDetailJson();
}
