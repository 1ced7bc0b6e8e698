/*
 * Serves the payable ledger's reads, payments, invoice status changes and preview download for an
 * av session by translating factory paths into av ones. A read goes through the route adapter and
 * its body is then checked by path before a repository sees it; posts, writes and downloads look
 * their path up in a small table and go through the scoped guard with the pay or edit check. The
 * constructor builds one Session holding the adapter, the guard and the checks, and the
 * repositories handed out later are built over that same Session.
 */
#include "features/payables_receivables/av_project_payable_repositories.h"

#include "core/decimal.h"
#include "core/errors.h"
#include "core/json_fields.h"
#include "core/net/api_client.h"
#include "features/av/av_route_adapter.h"
#include "features/av/av_scoped_reader.h"
#include "features/finance_actions/desktop_payable_invoice.h"
#include "features/payables_receivables/desktop_payable_payment.h"
#include "features/payables_receivables/desktop_project_payable_api.h"
#include "features/payables_receivables/desktop_project_payable_export.h"
#include "features/payables_receivables/payables_av_routes.h"

#include <QtCore/QHash>

namespace {

const QString payableSessionRequired = QStringLiteral("挂账 AV 适配需要 AV 管理会话");
const QString payableSessionChanged = QStringLiteral("登录状态已变化，请重新进入挂账明细");
const QString payableRightMissing = QStringLiteral("当前无此操作权限");
const QString payableListPath = QStringLiteral("/erp/purchase/payable/list");
const QString payableSummaryPath = QStringLiteral("/erp/purchase/payable/summary");
const QString payableRecordsPath = QStringLiteral("/erp/purchase/payable/payment-records");

// The parsed number is thrown away, since only its existence matters here. Null fails before any
// parsing, and the text is trimmed first, so " 12.50 " is judged as "12.50".
bool isFiniteAmount(const Json &object, const char *key)
{
    const Json &value = JsonFields::member(object, key);
    if (value.is_null()) {
        return false;
    }
    return Decimal::parse(JsonText::textOf(value).trimmed()).has_value();
}

// Stops at the first bad key in the order given. A list row with paymentAmount "10" and a null
// paidAmount fails with "挂账金额 paidAmount 格式异常", and unpaidAmount is not looked at.
void requireAmounts(const Json &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        if (!isFiniteAmount(object, key)) {
            throw FormatError(QStringLiteral("挂账金额 %1 格式异常").arg(QLatin1String(key)));
        }
    }
}

// The av path of a post, a write or a download; ArgumentError with the operation's text otherwise.
QString payableAvTarget(const QHash<QString, QString> &paths, const QString &path, const QString &unmapped)
{
    // The match is exact: a trailing slash or an appended query makes a path unmapped. The refused
    // path travels in the error as the offending value.
    const auto found = paths.constFind(path);
    if (found == paths.cend()) {
        throw ArgumentError(QStringLiteral("path"), unmapped, path);
    }
    return *found;
}

} // namespace

namespace AvProjectPayableReadChecks {

// The code is judged first, so a refused read reports the server's own message and not a complaint
// about its missing rows.
Json checked(const QString &path, Json body)
{
    // A null code becomes an empty text, which matches neither accepted value, so it counts as a
    // failure.
    const Json &code = JsonFields::member(body, "code");
    const QString codeText = code.is_null() ? QString() : JsonText::textOf(code);
    if (codeText != QLatin1String("0") && codeText != QLatin1String("200")) {
        const Json &message = JsonFields::member(body, "msg");
        throw StateError(message.is_null() ? QStringLiteral("挂账读取失败") : JsonText::textOf(message));
    }
    if (path == payableListPath || path == payableRecordsPath) {
        const bool list = path == payableListPath;
        // The list carries its rows under "rows", the payment records under "data". The reference
        // points into body, which therefore must stay untouched until the loop is done.
        const Json &rows = JsonFields::member(body, list ? "rows" : "data");
        if (!rows.is_array()) {
            throw FormatError(QStringLiteral("挂账列表格式异常"));
        }
        // An empty array passes; a single bad row rejects the whole reply, so no partial list is
        // shown.
        for (const Json &row : rows) {
            if (!row.is_object()) {
                throw FormatError(QStringLiteral("挂账行格式异常"));
            }
            // Only list rows carry the paid and unpaid balances; a payment record is held to its
            // own amount alone.
            if (list) {
                requireAmounts(row, {"paymentAmount", "paidAmount", "unpaidAmount"});
            } else {
                requireAmounts(row, {"paymentAmount"});
            }
        }
    } else if (path == payableSummaryPath) {
        const Json &data = JsonFields::member(body, "data");
        if (!data.is_object()) {
            throw FormatError(QStringLiteral("挂账汇总格式异常"));
        }
        requireAmounts(data, {"totalPayableAmount", "paidAmount", "unpaidAmount"});
    }
    // A path that is none of the three above arrives here with only its code checked.
    return body;
}

} // namespace AvProjectPayableReadChecks

// Filled in by the constructor and const from then on. It is shared by pointer so that closures
// and running tasks can outlive the object that started them.
struct AvProjectPayableRepositories::Session
{
    AvProjectPayableChecks checks;
    std::unique_ptr<AvRouteAdapter> reads;
    std::shared_ptr<const AvScopedReader> guard;
};

namespace {

using PayableSession = AvProjectPayableRepositories::Session;

// A free coroutine with parameters by value: its frame owns the read function and the path across
// the await. The path is copied into the read, not moved, because the check afterwards needs it to
// choose its rules.
QCoro::Task<Json> readPayableAv(ApiOperations::RawGet read, QString path, QueryParameters query)
{
    Json body = co_await read(path, std::move(query));
    co_return AvProjectPayableReadChecks::checked(path, std::move(body));
}

// The adapter's read: the route map's, then the body's checks.
ApiOperations payableReadOperations(const PayableSession &session, bool exporting)
{
    ApiOperations operations =
        session.reads->operations(exporting ? PayablesAvRights::viewAndExport : QString());
    ApiOperations::RawGet read = operations.rawGet;
    // Replaces the adapter's rawGet with one that also checks the body. The lambda is not itself a
    // coroutine; it hands a copy of the original read to readPayableAv, so the running task does
    // not depend on the lambda's captures.
    operations.rawGet = [read](QString path, QueryParameters query) {
        return readPayableAv(read, std::move(path), std::move(query));
    };
    return operations;
}

const QHash<QString, QString> &payableAvPosts()
{
    // The two factory paths differ only by their ending, and the shorter one gains "/save" on the
    // av side, so the target cannot be derived by swapping the prefix.
    static const QHash<QString, QString> posts{
        {QStringLiteral("/erp/finance/batch-payment/preview"),
         QStringLiteral("/av/finance/batch-payment/preview")},
        {QStringLiteral("/erp/finance/batch-payment"), QStringLiteral("/av/finance/batch-payment/save")}};
    return posts;
}

const QHash<QString, QString> &payableAvWrites()
{
    static const QHash<QString, QString> writes{{QStringLiteral("/erp/purchase/payable/invoice-status"),
                                                 QStringLiteral("/av/purchase/payable/invoice-status")}};
    return writes;
}

const QHash<QString, QString> &payableAvDownloads()
{
    static const QHash<QString, QString> downloads{
        {QStringLiteral("/erp/finance/batch-payment/preview/export/payable"),
         QStringLiteral("/av/finance/batch-payment/preview/export/payable")}};
    return downloads;
}

const QString payableUnmappedPayment = QStringLiteral("未适配的 AV 挂账付款操作");
const QString payableUnmappedInvoice = QStringLiteral("未适配的 AV 发票状态操作");
const QString payableUnmappedDownload = QStringLiteral("未适配的 AV 付款导出");

// Each a coroutine, so an unmapped path fails through the task like any other failure.
QCoro::Task<ApiResponse> payableAvPost(std::shared_ptr<const PayableSession> session, QString path, Json body)
{
    // The lookup comes before the await, so a refused path never reaches the guard. The session
    // held by value in this frame keeps the guard and the checks alive while the request runs.
    const QString target = payableAvTarget(payableAvPosts(), path, payableUnmappedPayment);
    co_return co_await AvScopedReader::postEnvelope(session->guard, target, std::move(body),
                                                    session->checks.pay);
}

QCoro::Task<ApiResponse> payableAvWrite(std::shared_ptr<const PayableSession> session, QString path,
                                        Json body)
{
    const QString target = payableAvTarget(payableAvWrites(), path, payableUnmappedInvoice);
    // The edit check is handed over besides the view check the guard was created with.
    co_return co_await AvScopedReader::putEnvelope(session->guard, target, std::move(body),
                                                   session->checks.edit);
}

QCoro::Task<QByteArray> payableAvDownload(std::shared_ptr<const PayableSession> session, QString path,
                                          Json body)
{
    const QString target = payableAvTarget(payableAvDownloads(), path, payableUnmappedDownload);
    // Takes the pay check, not the export one: this workbook belongs to the payment preview, while
    // exportList covers the ledger's export reads.
    co_return co_await AvScopedReader::download(session->guard, target, std::move(body), false,
                                                session->checks.pay);
}

} // namespace

AvProjectPayableRepositories::AvProjectPayableRepositories(AvProjectPayableChecks checks,
                                                           ManagementDomainScope scope,
                                                           SessionRegistry &registry, ApiClient *client)
{
    // The adapter and the guard get the same session texts, so the user reads one wording
    // whichever of them refuses.
    AvAdapterTexts texts = AvAdapterTexts::of(QStringLiteral("挂账明细"));
    texts.sessionRequired = payableSessionRequired;
    texts.sessionChanged = payableSessionChanged;
    texts.unmapped = QStringLiteral("未适配的 AV 挂账读取");
    texts.unmappedReadIsArgument = true;
    // Only a reference to checks, so it may be used only until checks is moved away at the end.
    const AvProjectPayableChecks &live = checks;
    // Each lambda copies the check functions it needs and asks them anew on every call. An unset
    // check counts as refused instead of throwing when called. With edit true but view false,
    // viewAndEdit is false.
    AvRouteAdapter::Rights rights{
        {PayablesAvRights::view, [view = live.view] { return view && view(); }},
        {PayablesAvRights::viewAndEdit,
         [view = live.view, edit = live.edit] { return view && view() && edit && edit(); }},
        {PayablesAvRights::viewAndExport,
         [view = live.view, exported = live.exportList] { return view && view() && exported && exported(); }},
    };
    auto session = std::make_shared<Session>();
    // scope is passed here without a move because the guard below needs it too and takes it by
    // move.
    session->reads = std::make_unique<AvRouteAdapter>(registeredPayablesAvArea(), texts, std::move(rights),
                                                      scope, registry, client);
    AvScopedReadTexts guardTexts;
    guardTexts.needsAvSession = payableSessionRequired;
    guardTexts.changed = payableSessionChanged;
    guardTexts.writeRefused = payableRightMissing;
    guardTexts.readRefused = payableRightMissing;
    // Must come before the move of checks, since it still reads checks.view.
    session->guard = AvScopedReader::create(checks.view, std::move(scope), registry, client, guardTexts);
    session->checks = std::move(checks);
    m_session = std::move(session);
}

AvProjectPayableRepositories::~AvProjectPayableRepositories() = default;

const std::shared_ptr<DesktopProjectPayableRepository> &AvProjectPayableRepositories::repository()
{
    if (!m_repository) {
        m_repository = std::make_shared<DesktopProjectPayableRepository>(
            DesktopProjectPayableApi(payableReadOperations(*m_session, false)));
    }
    return m_repository;
}

const std::shared_ptr<DesktopProjectPayableExport> &AvProjectPayableRepositories::exporter()
{
    if (!m_exporter) {
        // Builds a ledger repository of its own instead of reusing repository(), because its reads
        // ask for the export right as well.
        m_exporter =
            std::make_shared<DesktopProjectPayableExport>(std::make_shared<DesktopProjectPayableRepository>(
                DesktopProjectPayableApi(payableReadOperations(*m_session, true))));
    }
    return m_exporter;
}

QCoro::Task<Json> AvProjectPayableRepositories::read(QString path, QueryParameters query,
                                                     bool exporting) const
{
    // The operations are a temporary that is gone when this statement ends; the returned task
    // holds its own copies of the read and the path.
    return payableReadOperations(*m_session, exporting).rawGet(std::move(path), std::move(query));
}

QCoro::Task<ApiResponse> AvProjectPayableRepositories::post(QString path, Json data) const
{
    // Passes a copy of the session pointer, so the task stays valid even if this object is
    // destroyed before the reply.
    return payableAvPost(m_session, std::move(path), std::move(data));
}

QCoro::Task<ApiResponse> AvProjectPayableRepositories::write(QString path, Json data) const
{
    return payableAvWrite(m_session, std::move(path), std::move(data));
}

QCoro::Task<QByteArray> AvProjectPayableRepositories::download(QString path, Json body) const
{
    return payableAvDownload(m_session, std::move(path), std::move(body));
}

const std::shared_ptr<const DesktopPayableInvoiceRepository> &AvProjectPayableRepositories::invoices()
{
    if (!m_invoices) {
        // The write closure holds the session by pointer, so an invoice repository kept by a
        // caller can still save after this object is gone. The read half is the same checked read
        // that the ledger uses.
        std::shared_ptr<const Session> session = m_session;
        ApiOperations::RawGet read = payableReadOperations(*session, false).rawGet;
        ApiOperations::Write write = [session](QString path, Json body) {
            return payableAvWrite(session, std::move(path), std::move(body));
        };
        m_invoices = std::make_shared<const DesktopPayableInvoiceRepository>(
            DesktopPayableInvoiceApi(std::move(read), std::move(write)));
    }
    return m_invoices;
}

const std::shared_ptr<const DesktopPayablePaymentRepository> &AvProjectPayableRepositories::payments()
{
    if (!m_payments) {
        std::shared_ptr<const Session> session = m_session;
        // Preview, payment and workbook share the pay check through these two closures, each of
        // which owns a reference to the session.
        DesktopPayablePaymentApi::Post post = [session](QString path, Json body) {
            return payableAvPost(session, std::move(path), std::move(body));
        };
        DesktopPayablePaymentApi::Download download = [session](QString path, Json body) {
            return payableAvDownload(session, std::move(path), std::move(body));
        };
        m_payments = std::make_shared<const DesktopPayablePaymentRepository>(
            DesktopPayablePaymentApi(std::move(post), std::move(download)));
    }
    return m_payments;
}

bool AvProjectPayableRepositories::paymentEligible(const DesktopProjectPayableRow &row)
{
    // An exact, case-sensitive comparison: a blank or unknown status counts as eligible.
    return row.paymentStatus != QLatin1String("settled");
}
