/*
 * Tidies the two ends of the date filter, refuses a range with only one end, and hands the rest to
 * the base controller.
 */
#include "features/expenses/desktop_reimbursement_controller.h"

#include "core/errors.h"

namespace {

// The co_return makes this a coroutine, so the error travels in the returned task and reaches
// whoever awaits it instead of being thrown at the call.
QCoro::Task<void> refusedHalfRange()
{
    throw ArgumentError(QStringLiteral("beginTime"),
                        QStringLiteral("报销日期筛选必须同时提供开始和结束时间"));
    co_return;
}

std::optional<QString> trimmedRangeEnd(const std::optional<QString> &end)
{
    const QString trimmed = end.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

} // namespace

QCoro::Task<void> DesktopReimbursementController::applyDateRange(std::optional<QString> begin,
                                                                 std::optional<QString> end)
{
    const std::optional<QString> from = trimmedRangeEnd(begin);
    const std::optional<QString> to = trimmedRangeEnd(end);
    if (from.has_value() != to.has_value()) {
        return refusedHalfRange();
    }
    return DesktopTotalledListController::applyDateRange(from, to);
}
