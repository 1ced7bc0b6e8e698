/*
 * Serves finance detail reads, deletions, batch payments and preview exports written for "/erp/"
 * paths from their AV endpoints. The work is done by free coroutines, which the class calls
 * directly or hands out as functions. They map the path, check the rights of the feature code,
 * send the request within the management scope and check again once the answer is there, so a
 * result that arrives after a right was lost is thrown away. They share the adapter's state
 * through a shared pointer, which keeps it alive while a request runs.
 */
#include "features/finance_details/av_financial_detail_repositories.h"

#include "core/errors.h"
#include "core/files/desktop_excel_download.h"
#include "core/net/api_client.h"
#include "core/net/session_bound_request.h"
#include "features/av/av_route_registry.h"
#include "features/finance_details/finance_details_av_routes.h"

#include <QtCore/QUrl>

namespace {

using State = AvRouteAdapterState;

// A right's name is one of these prefixes followed by a feature code. rightsOf() registers the
// names and the coroutines below build them again, so both sides must use the same constants.
const QString enterRight = QStringLiteral("enter:");
const QString exportRight = QStringLiteral("export:");
const QString payRight = QStringLiteral("pay:");
const QString deleteRight = QStringLiteral("delete:");

// These are compared whole: the submit path is also the beginning of both preview paths, so
// matching by prefix would confuse a preview with a payment.
const QString paymentPreview = QStringLiteral("/erp/finance/batch-payment/preview");
const QString paymentSubmit = QStringLiteral("/erp/finance/batch-payment");
const QString paymentPreviewExport = QStringLiteral("/erp/finance/batch-payment/preview/export");
const QString detailPrefix = QStringLiteral("/erp/reimbursement/detail/");

AvAdapterTexts detailTexts()
{
    AvAdapterTexts texts = AvAdapterTexts::of(QStringLiteral("财务明细"));
    texts.sessionRequired = QStringLiteral("财务明细需要 AV 管理会话");
    texts.unmapped = QStringLiteral("未适配的 AV 财务明细操作");
    texts.unmappedReadIsArgument = true;
    return texts;
}

// Each check under a name of its own per feature code, so the adapter asks them by name.
AvRouteAdapter::Rights rightsOf(const AvFinancialDetailChecks &checks)
{
    AvRouteAdapter::Rights rights;
    const QList<QPair<QString, AvFinancialDetailChecks::Check>> kinds{
        {enterRight, checks.enterAllowed},
        {exportRight, checks.exportAllowed},
        {payRight, checks.payAllowed},
        {deleteRight, checks.deleteAllowed},
    };
    // Three codes with four kinds each give twelve entries.
    for (const QString &code : {AvFinancialDetailCodes::wage, AvFinancialDetailCodes::performance,
                                AvFinancialDetailCodes::reimbursement}) {
        for (const auto &[kind, check] : kinds) {
            // The check and the code are captured by value, since the entry outlives this loop and
            // its list. A check that is not set answers no.
            rights.insert(kind + code, [check, code] { return check && check(code); });
        }
    }
    return rights;
}

// The feature code of a batch payment's "businessType", or empty for another value.
QString paymentFeature(const Json &type)
{
    const QString text = JsonText::textOrEmpty(type);
    if (text == QLatin1String("wage")) {
        return AvFinancialDetailCodes::wage;
    }
    if (text == QLatin1String("performance")) {
        return AvFinancialDetailCodes::performance;
    }
    if (text == QLatin1String("reimbursement")) {
        return AvFinancialDetailCodes::reimbursement;
    }
    return {};
}

QString typeOf(const Json &body)
{
    // A body that is no object, lacks the key or names an unknown type gives the same empty code,
    // so callers need to test only for that.
    return body.is_object() && body.contains("businessType") ? paymentFeature(body["businessType"])
                                                             : QString();
}

QCoro::Task<Json> readWith(std::shared_ptr<const State> state, QString code, bool exporting, QString path,
                           QueryParameters query)
{
    // An unmapped path fails here, before any right is asked or request sent.
    const std::optional<AvRouteRegistry::ReadTarget> target =
        AvRouteRegistry::readTarget(state->areaKey, path);
    if (!target) {
        throw ArgumentError(QStringLiteral("path"), state->texts.unmapped, path);
    }
    // An export names the export right beside the enter right; a plain read passes an empty name
    // in its place.
    const QStringList rights{enterRight + code, exporting ? exportRight + code : QString()};
    state->ensureAllowed(rights);
    const std::function<void()> ensureCurrent = [state] { state->ensureCurrent(); };
    QCoro::Task<Json> reading = awaitInSession(
        state->client->getRawMap(target->path, {}, std::move(query), state->scope), ensureCurrent);
    Json body = co_await std::move(reading);
    // The same rights are asked again, so a body that arrives after one was withdrawn is not
    // handed on.
    state->ensureAllowed(rights);
    co_return body;
}

QCoro::Task<ApiResponse> getWith(std::shared_ptr<const State> state, QString code, bool exporting,
                                 QString path, QueryParameters query)
{
    // Going through readWith() keeps the mapping and both right checks the same for wrapped and
    // raw reads.
    const Json body =
        co_await readWith(std::move(state), std::move(code), exporting, std::move(path), std::move(query));
    co_return ApiResponse::fromJson(body);
}

QCoro::Task<ApiResponse> postWith(std::shared_ptr<const State> state, QString path, Json body)
{
    QString target;
    // The two targets are spelled out because swapping the prefix is not enough: the preview keeps
    // its tail, while the submit path gains "/save".
    if (path == paymentPreview) {
        target = QStringLiteral("/av/finance/batch-payment/preview");
    } else if (path == paymentSubmit) {
        target = QStringLiteral("/av/finance/batch-payment/save");
    } else {
        throw ArgumentError(QStringLiteral("path"), QStringLiteral("未适配的 AV 明细付款操作"), path);
    }
    // Read before the body is moved into the request. For "businessType" "wage" the rights asked
    // are "enter:" and "pay:", each followed by the wage code.
    const QString code = typeOf(body);
    if (code.isEmpty()) {
        throw ArgumentError(QStringLiteral("businessType"), QStringLiteral("AV 付款来源类型无效"));
    }
    const QStringList rights{enterRight + code, payRight + code};
    state->ensureAllowed(rights);
    ApiResponse response = co_await state->client->post(target, std::move(body), state->scope);
    // The payment has been sent; a scope or right gone meanwhile still fails it, and nothing is resent.
    state->ensureAllowed(rights);
    co_return response;
}

QCoro::Task<QByteArray> downloadWith(std::shared_ptr<const State> state, QString path, Json form)
{
    if (path != paymentPreviewExport) {
        throw ArgumentError(QStringLiteral("path"), QStringLiteral("未适配的 AV 付款预览导出"), path);
    }
    const QString code = typeOf(form);
    // Capturing by reference works across the await below, because both variables live in the
    // coroutine's own frame. The empty code is tested first, so an unknown type never asks for a
    // right without a feature; it fails with the same message as a missing right.
    const auto allowed = [&state, &code] {
        return !code.isEmpty() && state->holds(enterRight + code) && state->holds(payRight + code);
    };
    if (!allowed()) {
        throw StateError(state->texts.rightMissing);
    }
    state->ensureCurrent();
    // Drops the five characters of "/erp/" and puts "/av/" in front, giving
    // "/av/finance/batch-payment/preview/export".
    const QString target = QStringLiteral("/av/") + path.mid(QStringLiteral("/erp/").size());
    QByteArray bytes =
        co_await downloadDesktopExcelOnce(target, std::move(form), true, state->scope, {}, state->client);
    // Before the download an error from ensureCurrent() passes through as it is. Afterwards a
    // StateError from it is turned into a flag, so that a lost scope and a lost right end in the
    // same message and the bytes are dropped.
    bool current = true;
    try {
        state->ensureCurrent();
    } catch (const StateError &) {
        current = false;
    }
    if (!current || !allowed()) {
        throw StateError(state->texts.rightMissing);
    }
    co_return bytes;
}

QCoro::Task<ApiResponse> deleteWith(std::shared_ptr<const State> state, QString path)
{
    // A path outside the prefix leaves an empty id, which then goes through the same check as a
    // malformed one.
    const QString id = path.startsWith(detailPrefix) ? path.mid(detailPrefix.size()) : QString();
    if (!AvRouteRegistry::isId(id)) {
        throw ArgumentError(QStringLiteral("path"), QStringLiteral("未适配的 AV 报销明细删除"), path);
    }
    // The code is fixed, so the delete function asks for the reimbursement rights even in
    // operations built for another feature.
    const QString code = AvFinancialDetailCodes::reimbursement;
    const QStringList rights{enterRight + code, deleteRight + code};
    state->ensureAllowed(rights);
    const std::function<void()> ensureCurrent = [state] { state->ensureCurrent(); };
    // Percent-encoding keeps a slash or question mark in the id from changing the path. Its result
    // is plain ASCII, so the Latin-1 conversion loses nothing.
    QCoro::Task<ApiResponse> deleting =
        awaitInSession(state->client->del(QStringLiteral("/av/reimbursement/detail/") +
                                              QString::fromLatin1(QUrl::toPercentEncoding(id)),
                                          nullptr, state->scope),
                       ensureCurrent);
    ApiResponse response = co_await std::move(deleting);
    // The deletion has been sent; a scope or right gone meanwhile still fails it.
    state->ensureAllowed(rights);
    co_return response;
}

template <typename Result>
QCoro::Task<Result> refusedWrite(std::shared_ptr<const State> state, QString path)
{
    // The co_return after the throw is not reached, but it makes this function a coroutine: the
    // error is kept in the task and surfaces when the caller awaits it, as with the other
    // operations, rather than at the call.
    throw ArgumentError(QStringLiteral("path"), state->texts.unmapped, path);
    co_return Result();
}

} // namespace

AvFinancialDetailRepositories::AvFinancialDetailRepositories(AvFinancialDetailChecks checks,
                                                             ManagementDomainScope scope,
                                                             SessionRegistry &registry, ApiClient *client)
    : AvRouteAdapter(registeredFinanceDetailsAvArea(), detailTexts(), rightsOf(checks), std::move(scope),
                     registry, client)
{}

AvFinancialDetailRepositories::~AvFinancialDetailRepositories() = default;

QCoro::Task<Json> AvFinancialDetailRepositories::read(QString featureCode, bool exporting, QString path,
                                                      QueryParameters query) const
{
    return readWith(state(), std::move(featureCode), exporting, std::move(path), std::move(query));
}

ApiOperations::RawGet AvFinancialDetailRepositories::readFunction(QString featureCode, bool exporting) const
{
    // The lambda holds the shared state and not `this`, so it can still be called after the
    // repositories object is gone. The feature code is copied on each call, because the function
    // may be used many times.
    return [state = state(), featureCode, exporting](QString path, QueryParameters query) {
        return readWith(state, featureCode, exporting, std::move(path), std::move(query));
    };
}

ApiOperations AvFinancialDetailRepositories::operationsFor(QString featureCode, bool exporting) const
{
    const std::shared_ptr<const State> kept = state();
    ApiOperations operations;
    // Both kinds of read are bound to this feature code and export flag, so a caller needing both
    // plain reads and exports builds two sets.
    operations.rawGet = readFunction(featureCode, exporting);
    operations.get = [kept, featureCode, exporting](QString path, QueryParameters query) {
        return getWith(kept, featureCode, exporting, std::move(path), std::move(query));
    };
    operations.del = deleteDetailFunction();
    // The remaining writes fail without sending anything, and their bodies are ignored. Payments
    // do not pass through here; they use paymentPost() or paymentPostFunction().
    operations.post = [kept](QString path, Json) { return refusedWrite<ApiResponse>(kept, std::move(path)); };
    operations.put = operations.post;
    operations.rawPost = [kept](QString path, Json) { return refusedWrite<Json>(kept, std::move(path)); };
    operations.rawPut = operations.rawPost;
    operations.multipart = [kept](QString path, QString, QString) {
        return refusedWrite<ApiResponse>(kept, std::move(path));
    };
    return operations;
}

QCoro::Task<ApiResponse> AvFinancialDetailRepositories::paymentPost(QString path, Json body) const
{
    // There is no feature code to pass: postWith() takes it from the body's "businessType", and it
    // accepts both the preview and the submit path.
    return postWith(state(), std::move(path), std::move(body));
}

ApiOperations::Write AvFinancialDetailRepositories::paymentPostFunction() const
{
    return [state = state()](QString path, Json body) {
        return postWith(state, std::move(path), std::move(body));
    };
}

QCoro::Task<QByteArray> AvFinancialDetailRepositories::paymentDownload(QString path, Json form) const
{
    // The feature likewise comes from the form, so a form without a valid "businessType" fails
    // before the download starts.
    return downloadWith(state(), std::move(path), std::move(form));
}

AvFinancialDetailRepositories::Download AvFinancialDetailRepositories::paymentDownloadFunction() const
{
    return [state = state()](QString path, Json form) {
        return downloadWith(state, std::move(path), std::move(form));
    };
}

QCoro::Task<ApiResponse> AvFinancialDetailRepositories::deleteDetail(QString path) const
{
    return deleteWith(state(), std::move(path));
}

ApiOperations::Delete AvFinancialDetailRepositories::deleteDetailFunction() const
{
    // Keeps the state alive by itself, like the other functions handed out, and takes the "/erp/"
    // path including the id.
    return [state = state()](QString path) { return deleteWith(state, std::move(path)); };
}
