#pragma once

#include "core/async/shared_result.h"
#include "core/errors.h"
#include "core/net/api_operations.h"

#include "support/held_replies.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

// Raw reads a test answers when it likes, in the order they were asked for: the path and the query of
// each, and its reply held until `answer` or `fail`.
struct HeldPayableReads
{
    struct Read
    {
        QString path;
        QueryParameters query;
        SharedResult<Json> reply;
    };
    QList<Read> reads;

    static ApiOperations operationsOf(std::shared_ptr<HeldPayableReads> held)
    {
        ApiOperations operations;
        operations.rawGet = [held](QString path, QueryParameters query) {
            SharedResult<Json> reply;
            held->reads.append({path, query, reply});
            return awaitHeldReply(reply);
        };
        return operations;
    }

    // The index of the oldest unanswered read of the path ("list", "summary", "payment-records").
    int pending(const QString &route) const
    {
        for (int i = 0; i < reads.size(); ++i) {
            if (reads[i].path.endsWith(route) && !reads[i].reply.isDone()) {
                return i;
            }
        }
        return -1;
    }
    void answer(const QString &route, Json body)
    {
        const int index = pending(route);
        if (index >= 0) {
            reads[index].reply.setValue(std::move(body));
        }
    }
    void fail(const QString &route, const QString &message)
    {
        const int index = pending(route);
        if (index >= 0) {
            reads[index].reply.setException(
                std::make_exception_ptr(ApiException(message, std::nullopt, 500)));
        }
    }
};

inline Json payablePageBody(std::initializer_list<const char *> keys, int total = -1)
{
    Json rows = Json::array();
    for (const char *key : keys) {
        rows.push_back({{"recordKey", key},
                        {"payeeName", "甲"},
                        {"unpaidAmount", "10"},
                        {"paidAmount", "0"},
                        {"paymentAmount", "10"}});
    }
    return {{"code", 200}, {"rows", rows}, {"total", total < 0 ? int(keys.size()) : total}};
}

inline Json payableSummaryBody(const char *total)
{
    return {{"code", 200},
            {"data", {{"totalPayableAmount", total}, {"paidAmount", "0"}, {"unpaidAmount", total}}}};
}
