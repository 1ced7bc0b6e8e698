/*
 * Wraps a set of API operations so that a call asks the caller's checks when it runs. Operations,
 * checks and refusal text move into one immutable shared record; the returned functions hold it
 * and start coroutines that test the rights, forward the call and, for reads, test again before
 * giving the answer out.
 */
#include "core/net/checked_api_operations.h"

#include "core/errors.h"

#include <memory>
#include <utility>

namespace {

struct Checked
{
    ApiOperations operations;
    ApiOperationChecks checks;
    QString changedText;

    // The read check alone, asked once.
    void requireRead() const
    {
        if (!checks.canRead || !checks.canRead()) {
            throw StateError(changedText);
        }
    }
    void require(const std::function<bool()> &action) const
    {
        // Read access is asked first, so when it and the action's own right are both gone, the
        // caller sees the changed text and not the denied one.
        requireRead();
        if (!action || !action()) {
            throw StateError(checks.deniedText.isEmpty() ? changedText : checks.deniedText);
        }
    }
};

using Shared = std::shared_ptr<const Checked>;

// A free coroutine that takes the record by value: its frame keeps the checks alive while the
// request runs, even if the ApiOperations that started it is destroyed. A coroutine lambda would
// leave its captures in the lambda object.
QCoro::Task<Json> checkedRawGet(Shared checked, QString path, QueryParameters query)
{
    checked->requireRead();
    Json body = co_await checked->operations.rawGet(std::move(path), std::move(query));
    checked->requireRead();
    co_return body;
}

QCoro::Task<ApiResponse> checkedGet(Shared checked, QString path, QueryParameters query)
{
    checked->requireRead();
    ApiResponse response = co_await checked->operations.get(std::move(path), std::move(query));
    checked->requireRead();
    co_return response;
}

// The two member pointers pair a right with the operation it guards, so post and put share this
// body. All rights have the same type, so a mismatched pair would still compile.
QCoro::Task<ApiResponse> checkedWrite(Shared checked, std::function<bool()> ApiOperationChecks::*right,
                                      ApiOperations::Write ApiOperations::*send, QString path, Json body)
{
    // This throws inside the coroutine, so a refusal reaches the caller when the task is awaited,
    // not at the call.
    checked->require(checked->checks.*right);
    co_return co_await (checked->operations.*send)(std::move(path), std::move(body));
}

QCoro::Task<Json> checkedRawWrite(Shared checked, std::function<bool()> ApiOperationChecks::*right,
                                  ApiOperations::RawWrite ApiOperations::*send, QString path, Json body)
{
    checked->require(checked->checks.*right);
    co_return co_await (checked->operations.*send)(std::move(path), std::move(body));
}

QCoro::Task<ApiResponse> checkedDelete(Shared checked, QString path)
{
    checked->require(checked->checks.canDelete);
    co_return co_await checked->operations.del(std::move(path));
}

} // namespace

ApiOperations checkedApiOperations(ApiOperations operations, ApiOperationChecks checks, QString changedText)
{
    const Shared checked = std::make_shared<const Checked>(
        Checked{std::move(operations), std::move(checks), std::move(changedText)});
    ApiOperations result;
    // Stored as a plain lambda, so ReadingRawGet::of gives null for it and the body is parsed
    // whole before the second read check.
    result.rawGet = [checked](QString path, QueryParameters query) {
        return checkedRawGet(checked, std::move(path), std::move(query));
    };
    result.get = [checked](QString path, QueryParameters query) {
        return checkedGet(checked, std::move(path), std::move(query));
    };
    result.post = [checked](QString path, Json body) {
        return checkedWrite(checked, &ApiOperationChecks::canCreate, &ApiOperations::post, std::move(path),
                            std::move(body));
    };
    result.put = [checked](QString path, Json body) {
        return checkedWrite(checked, &ApiOperationChecks::canEdit, &ApiOperations::put, std::move(path),
                            std::move(body));
    };
    result.rawPost = [checked](QString path, Json body) {
        return checkedRawWrite(checked, &ApiOperationChecks::canCreate, &ApiOperations::rawPost,
                               std::move(path), std::move(body));
    };
    result.rawPut = [checked](QString path, Json body) {
        return checkedRawWrite(checked, &ApiOperationChecks::canEdit, &ApiOperations::rawPut, std::move(path),
                               std::move(body));
    };
    result.del = [checked](QString path) { return checkedDelete(checked, std::move(path)); };
    return result;
}
