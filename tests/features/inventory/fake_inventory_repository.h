/*
 * Stands in for the inventory backend when code that reads pages and details is tested. Each load
 * appends its query or id, together with a fresh reply, to a queue and then suspends on that
 * reply; settling the queued reply resumes the load with a value or an exception. The queues are
 * shared by the loads and the answering methods, so a load has to be open before its kind can be
 * answered or failed.
 */
#pragma once

#include "core/async/shared_result.h"
#include "features/inventory/inventory_repository.h"

#include <deque>
#include <utility>

// A repository whose page and detail reads wait until the test answers them, oldest first, so
// replies can arrive in any order; each call keeps what it was asked.
class FakeInventoryRepository final : public InventoryRepository
{
public:
    template <typename Query, typename Row>
    struct Call
    {
        Query query;
        SharedResult<InventoryPageResult<Row>> reply;
    };
    using LedgerCall = Call<InventoryLedgerQuery, InventoryLedgerVo>;
    using SummaryCall = Call<InventorySummaryQuery, InventorySummaryVo>;

    // Mutable because the loads are const overrides and still record themselves here.
    mutable std::deque<LedgerCall> ledgerCalls;
    mutable std::deque<SummaryCall> summaryCalls;
    // Tests settle a detail read through the second member of its pair.
    mutable std::deque<std::pair<QString, SharedResult<InventoryLedgerVo>>> detailCalls;

    QCoro::Task<InventoryPageResult<InventoryLedgerVo>>
    loadLedgerPage(InventoryLedgerQuery query) const override
    {
        SharedResult<InventoryPageResult<InventoryLedgerVo>> reply;
        // The queued reply and the awaited one stand for the same result, so setting it from the
        // queue ends the wait below. The entry has to go in first, or a test would find nothing to
        // answer.
        ledgerCalls.push_back({std::move(query), reply});
        co_return co_await reply;
    }

    QCoro::Task<InventoryPageResult<InventorySummaryVo>>
    loadSummaryPage(InventorySummaryQuery query) const override
    {
        SharedResult<InventoryPageResult<InventorySummaryVo>> reply;
        summaryCalls.push_back({std::move(query), reply});
        co_return co_await reply;
    }

    QCoro::Task<InventoryLedgerVo> loadLedgerDetail(QString ledgerId) const override
    {
        SharedResult<InventoryLedgerVo> reply;
        detailCalls.emplace_back(std::move(ledgerId), reply);
        co_return co_await reply;
    }

    // Answers the oldest open ledger read with rows "<first>".."<first + count - 1>" of the total.
    void answerLedgers(int first, int count, qint64 total)
    {
        // Copied out because front() refers into the queue and the entry is popped next. The queue
        // must not be empty here.
        LedgerCall call = ledgerCalls.front();
        ledgerCalls.pop_front();
        InventoryPageResult<InventoryLedgerVo> page;
        for (int index = 0; index < count; ++index) {
            InventoryLedgerVo row;
            row.ledgerId = QString::number(first + index);
            row.materialName = QStringLiteral("物料 ") + row.ledgerId;
            row.operationType = QStringLiteral("inbound");
            row.approveStatus = QStringLiteral("approved");
            page.items.append(row);
        }
        // The total does not depend on count: answerLedgers(11, 10, 25) gives ids 11 to 20 of 25.
        page.total = total;
        call.reply.setValue(page);
    }

    void answerSummaries(int first, int count, qint64 total)
    {
        SummaryCall call = summaryCalls.front();
        summaryCalls.pop_front();
        InventoryPageResult<InventorySummaryVo> page;
        for (int index = 0; index < count; ++index) {
            InventorySummaryVo row;
            row.materialId = QString::number(first + index);
            row.materialName = QStringLiteral("物料 ") + row.materialId;
            page.items.append(row);
        }
        page.total = total;
        call.reply.setValue(page);
    }

    void failLedgers(const std::exception_ptr &failure)
    {
        LedgerCall call = ledgerCalls.front();
        ledgerCalls.pop_front();
        call.reply.setException(failure);
    }
};
