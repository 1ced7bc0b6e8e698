/*
 * Serves the finance dashboard's receivable and expenditure screens from the av routes while
 * callers keep using the erp paths. Reads go through an AvRouteAdapter per area, which uses the
 * path maps registered at load time; writes are translated here and sent through an AvScopedReader
 * guard. Adapters, guards and permission checks sit in one shared Session, which each task and
 * repository callback holds for itself. The repositories handed out are built on first use and
 * then reused.
 */
#include "features/payables_receivables/av_finance_dashboard_repositories.h"

#include "core/errors.h"
#include "core/files/path_segments.h"
#include "core/net/api_client.h"
#include "features/av/av_route_adapter.h"
#include "features/av/av_route_registry.h"
#include "features/av/av_scoped_reader.h"
#include "features/finance_actions/desktop_payable_invoice.h"
#include "features/payables_receivables/desktop_receivable_api.h"

#include <QtCore/QRegularExpression>

namespace {

// These constants must stay above the load-time registration below, which uses them: constants in
// one file are initialised in the order they are written. The area names must also match between
// the registration and the adapters.
const QString financeReceivableArea = QStringLiteral("finance-receivable");
const QString financeExpenditureArea = QStringLiteral("finance-expenditure");
const QString financeSessionRequired = QStringLiteral("财务 AV 适配需要 AV 管理会话");
const QString financeSessionChanged = QStringLiteral("登录状态已变化，请重新进入财务看板");
const QString financeRightMissing = QStringLiteral("当前无此操作权限");
// Used as the path map's prefix, as the key of its right and in the test for a detail path, so the
// three cannot drift apart.
const QString receivableDetailPrefix = QStringLiteral("/erp/finance/query/receivable/");

namespace FinanceRights {
// The path maps name a right by these strings and the constructor ties each string to its live
// check, so a new right needs an entry in both places.
const QString receivableView = QStringLiteral("receivableView");
const QString receivableExport = QStringLiteral("receivableExport");
const QString receivableDetail = QStringLiteral("receivableDetail");
const QString expenditureView = QStringLiteral("expenditureView");
const QString expenditureExport = QStringLiteral("expenditureExport");
} // namespace FinanceRights

AvPathMap financeReceivablePaths()
{
    AvPathMap map;
    map.exact = {
        {QStringLiteral("/erp/selector/invoiceIssuers"), QStringLiteral("/av/selector/invoiceIssuers")},
        {QStringLiteral("/erp/finance/query/receivable/list"),
         QStringLiteral("/av/finance/query/receivable/list")},
        {QStringLiteral("/erp/finance/query/receivable/summary"),
         QStringLiteral("/av/finance/query/receivable/summary")},
    };
    // Rights are keyed by the erp path, the one callers pass in, and not by its av target.
    for (const auto &[from, to] : map.exact) {
        map.rights.insert(from, FinanceRights::receivableView);
    }
    // Covers paths that end in a record id, which an exact entry cannot list. The detail gets a
    // right of its own, so seeing the list does not by itself open a record.
    map.singleIdPrefixes = {{receivableDetailPrefix, QStringLiteral("/av/finance/query/receivable/")}};
    map.rights.insert(receivableDetailPrefix, FinanceRights::receivableDetail);
    return map;
}

AvPathMap financeExpenditurePaths()
{
    AvPathMap map;
    map.exact = {
        {QStringLiteral("/erp/finance/query/payable/list"), QStringLiteral("/av/finance/query/payable/list")},
        {QStringLiteral("/erp/finance/query/payable/summary"),
         QStringLiteral("/av/finance/query/payable/summary")},
        {QStringLiteral("/erp/purchase/payable/invoice-status-records"),
         QStringLiteral("/av/purchase/payable/invoice-status-records")},
    };
    // Shared lookups that keep their path. The patterns are anchored at both ends, so longer paths
    // that merely contain one do not match.
    map.unchanged = {QRegularExpression(QStringLiteral("^/erp/base/cost-entry-type/options$")),
                     QRegularExpression(QStringLiteral("^/system/dict/data/type/erp_payment_method$"))};
    for (const auto &[from, to] : map.exact) {
        map.rights.insert(from, FinanceRights::expenditureView);
    }
    for (const QRegularExpression &pattern : map.unchanged) {
        // With no exact path to use as a key, the right is stored under the pattern's text, which
        // must therefore be the same string as in the list above.
        map.rights.insert(pattern.pattern(), FinanceRights::expenditureView);
    }
    return map;
}

void registerFinanceAvRoutes()
{
    AvRouteRegistry::registerPaths(financeReceivableArea, financeReceivablePaths());
    AvRouteRegistry::registerPaths(financeExpenditureArea, financeExpenditurePaths());
}

// Registered when the library loads, so the adapters find them however they are
// reached.
const bool financeRoutesRegisteredAtLoad = (registerFinanceAvRoutes(), true);

// Only the text for an unmapped path differs between the two adapters; the session texts are the
// ones the guards use too, so reads and writes report a lost session alike.
AvAdapterTexts financeTexts(const QString &unmapped)
{
    AvAdapterTexts texts = AvAdapterTexts::of(QStringLiteral("财务看板"));
    texts.sessionRequired = financeSessionRequired;
    texts.sessionChanged = financeSessionChanged;
    texts.unmapped = unmapped;
    texts.unmappedReadIsArgument = true;
    return texts;
}

AvScopedReadTexts financeGuardTexts()
{
    AvScopedReadTexts texts;
    texts.needsAvSession = financeSessionRequired;
    texts.changed = financeSessionChanged;
    texts.writeRefused = financeRightMissing;
    texts.readRefused = financeRightMissing;
    return texts;
}

// Builds a check that asks both given checks anew on each call, so a permission that changes later
// takes effect. A check that was not set counts as a refusal, and the second is not asked once the
// first has refused.
std::function<bool()> bothOf(AvFinanceDashboardChecks::Check first, AvFinanceDashboardChecks::Check second)
{
    return [first = std::move(first), second = std::move(second)] {
        return first && first() && second && second();
    };
}

} // namespace

// What a running request needs, held by shared pointer so that tasks and repository callbacks can
// use it without referring back to the object that created it.
struct AvFinanceDashboardRepositories::Session
{
    AvFinanceDashboardChecks checks;
    std::unique_ptr<AvRouteAdapter> receivables;
    std::unique_ptr<AvRouteAdapter> expenditures;
    std::shared_ptr<const AvScopedReader> receivableGuard;
    std::shared_ptr<const AvScopedReader> expenditureGuard;
};

namespace {

using FinanceSession = AvFinanceDashboardRepositories::Session;

const QString receiptUnmapped = QStringLiteral("未适配的 AV 回款操作");
const QString invoiceUnmapped = QStringLiteral("未适配的 AV 来源发票操作");
const QString pathName = QStringLiteral("path");
const QString financeInvoiceStatusPath = QStringLiteral("/erp/purchase/payable/invoice-status");
const QString avInvoiceStatusPath = QStringLiteral("/av/purchase/payable/invoice-status");
const QString avReceivablePrefix = QStringLiteral("/av/finance/query/receivable/");
const QString partialReceiptStep = QStringLiteral("partial-receipt");

// Compiled once, on first use. For "/erp/finance/query/receivable/15/receipt-status" the captures
// are "15" and "receipt-status"; an id with other characters than digits does not match.
const QRegularExpression &receiptPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^/erp/finance/query/receivable/([0-9]+)/"
                                                           "(partial-receipt|receipt-status)$"));
    return pattern;
}

// Each a coroutine, so an unmapped path fails through the task like any other
// failure.
QCoro::Task<Json> financeReceivableRead(std::shared_ptr<const FinanceSession> session, QString path,
                                        QueryParameters query, bool exporting)
{
    // The export's reads of the list need the export right; a detail needs the
    // detail right alone.
    const bool detail = path.startsWith(receivableDetailPrefix) &&
                        AvRouteRegistry::isId(path.mid(receivableDetailPrefix.size()));
    // Exporting the list names the export right, while exporting
    // "/erp/finance/query/receivable/15" names none, just like an ordinary read.
    const QString right = exporting && !detail ? FinanceRights::receivableExport : QString();
    // The session is a parameter taken by value, so it lives in the coroutine's frame and keeps
    // the adapter alive while the request is suspended.
    co_return co_await session->receivables->operations(right).rawGet(std::move(path), std::move(query));
}

QCoro::Task<ApiResponse> financeReceiptWrite(std::shared_ptr<const FinanceSession> session, QString path,
                                             Json body)
{
    const QRegularExpressionMatch match = receiptPattern().match(path);
    // Refused before anything is sent: only the two receipt operations have an av counterpart
    // here.
    if (!match.hasMatch()) {
        throw ArgumentError(pathName, receiptUnmapped, path);
    }
    // Keeps the id and the operation and swaps the prefix, so ".../receivable/15/partial-receipt"
    // under erp becomes "/av/finance/query/receivable/15/partial-receipt".
    const QString target =
        avReceivablePrefix + encodePathSegment(match.captured(1)) + QLatin1Char('/') + match.captured(2);
    // The receipt right itself is the dialog's to ask; here the board's view
    // right.
    const AvScopedReader::Check allowed = [] { return true; };
    // A partial receipt is posted as a new entry, whereas the receipt status is put on the
    // existing receivable. The path alone picks the method, so callers need not know it.
    if (match.captured(2) == partialReceiptStep) {
        co_return co_await AvScopedReader::postEnvelope(session->receivableGuard, target, std::move(body),
                                                        allowed);
    }
    co_return co_await AvScopedReader::putEnvelope(session->receivableGuard, target, std::move(body),
                                                   allowed);
}

QCoro::Task<Json> financeExpenditureRead(std::shared_ptr<const FinanceSession> session, QString path,
                                         QueryParameters query, bool exporting)
{
    // The right is named before the co_await: GCC 12 destroys a conditional's temporaries there twice.
    const QString right = exporting ? FinanceRights::expenditureExport : QString();
    co_return co_await session->expenditures->operations(right).rawGet(std::move(path), std::move(query));
}

QCoro::Task<ApiResponse> financeInvoiceWrite(std::shared_ptr<const FinanceSession> session, QString path,
                                             Json body)
{
    // Compared as a whole, since this write has a single fixed path with no id in it.
    if (path != financeInvoiceStatusPath) {
        throw ArgumentError(pathName, invoiceUnmapped, path);
    }
    // The guard was created with the view check; the edit check is handed over with this write, as
    // the right to see expenditures is not the right to change them.
    co_return co_await AvScopedReader::putEnvelope(session->expenditureGuard, avInvoiceStatusPath,
                                                   std::move(body), session->checks.expenditureEdit);
}

} // namespace

// Wires the checks into one adapter and one guard per area. Both areas share the same scope,
// registry and client but have separate rights, so access to receivables gives none to
// expenditures.
AvFinanceDashboardRepositories::AvFinanceDashboardRepositories(AvFinanceDashboardChecks checks,
                                                               ManagementDomainScope scope,
                                                               SessionRegistry &registry, ApiClient *client)
{
    auto session = std::make_shared<Session>();
    const AvFinanceDashboardChecks &live = checks;
    // Each right includes the view right. For the view right itself the second check is a constant
    // true, because bothOf treats an unset check as a refusal.
    session->receivables = std::make_unique<AvRouteAdapter>(
        financeReceivableArea, financeTexts(QStringLiteral("未适配的 AV 应收操作")),
        AvRouteAdapter::Rights{
            {FinanceRights::receivableView, bothOf(live.receivableView, [] { return true; })},
            {FinanceRights::receivableExport, bothOf(live.receivableView, live.receivableExport)},
            {FinanceRights::receivableDetail, bothOf(live.receivableView, live.receivableDetail)}},
        scope, registry, client);
    session->expenditures = std::make_unique<AvRouteAdapter>(
        financeExpenditureArea, financeTexts(QStringLiteral("未适配的 AV 支出操作")),
        AvRouteAdapter::Rights{
            {FinanceRights::expenditureView, bothOf(live.expenditureView, [] { return true; })},
            {FinanceRights::expenditureExport, bothOf(live.expenditureView, live.expenditureExport)}},
        scope, registry, client);
    // The guards serve the writes, which bypass the adapters and their path maps.
    session->receivableGuard =
        AvScopedReader::create(checks.receivableView, scope, registry, client, financeGuardTexts());
    session->expenditureGuard =
        AvScopedReader::create(checks.expenditureView, scope, registry, client, financeGuardTexts());
    // Moved only now, because the adapters and guards above copy from the same checks, also
    // through the live reference.
    session->checks = std::move(checks);
    m_session = std::move(session);
}

AvFinanceDashboardRepositories::~AvFinanceDashboardRepositories() = default;

// Passes a share of the session instead of this object, so the task does not reach back into it
// once started.
QCoro::Task<Json> AvFinanceDashboardRepositories::receivableRead(QString path, QueryParameters query,
                                                                 bool exporting) const
{
    return financeReceivableRead(m_session, std::move(path), std::move(query), exporting);
}

QCoro::Task<ApiResponse> AvFinanceDashboardRepositories::receiptWrite(QString path, Json body) const
{
    return financeReceiptWrite(m_session, std::move(path), std::move(body));
}

QCoro::Task<Json> AvFinanceDashboardRepositories::expenditureRead(QString path, QueryParameters query,
                                                                  bool exporting) const
{
    return financeExpenditureRead(m_session, std::move(path), std::move(query), exporting);
}

QCoro::Task<ApiResponse> AvFinanceDashboardRepositories::invoiceWrite(QString path, Json body) const
{
    return financeInvoiceWrite(m_session, std::move(path), std::move(body));
}

namespace {

// Wraps the reads and writes in callbacks for the repository. Whether it exports is fixed here for
// its lifetime, so a caller selects the right by selecting the repository.
std::shared_ptr<DesktopReceivableRepository>
financeReceivableRepository(std::shared_ptr<const FinanceSession> session, bool exporting)
{
    ApiOperations::RawGet read = [session, exporting](QString path, QueryParameters query) {
        return financeReceivableRead(session, std::move(path), std::move(query), exporting);
    };
    ApiOperations::Write write = [session](QString path, Json body) {
        return financeReceiptWrite(session, std::move(path), std::move(body));
    };
    // The same callback fills both write slots, since financeReceiptWrite chooses between post and
    // put from the path.
    return std::make_shared<DesktopReceivableRepository>(DesktopReceivableApi(std::move(read), write, write));
}

} // namespace

// Built on the first call and the same instance afterwards. The reference is to a member, so a
// caller that may outlive this object should copy the shared pointer.
const std::shared_ptr<DesktopReceivableRepository> &AvFinanceDashboardRepositories::receivable()
{
    if (!m_receivable) {
        m_receivable = financeReceivableRepository(m_session, false);
    }
    return m_receivable;
}

// A separate instance from receivable(), because its list reads ask for the export right as well
// as the view right. Its writes behave the same.
const std::shared_ptr<DesktopReceivableRepository> &AvFinanceDashboardRepositories::receivableExport()
{
    if (!m_receivableExport) {
        m_receivableExport = financeReceivableRepository(m_session, true);
    }
    return m_receivableExport;
}

const std::shared_ptr<const DesktopPayableInvoiceRepository> &
AvFinanceDashboardRepositories::expenditureInvoices()
{
    if (!m_expenditureInvoices) {
        // A local copy lets the callbacks capture the shared session instead of this, so the
        // repository keeps working for holders that outlast this object.
        std::shared_ptr<const Session> session = m_session;
        ApiOperations::RawGet read = [session](QString path, QueryParameters query) {
            // Reads here are never exports, so the view right applies even when the expenditure
            // export right is missing.
            return financeExpenditureRead(session, std::move(path), std::move(query), false);
        };
        ApiOperations::Write write = [session](QString path, Json body) {
            return financeInvoiceWrite(session, std::move(path), std::move(body));
        };
        m_expenditureInvoices = std::make_shared<const DesktopPayableInvoiceRepository>(
            DesktopPayableInvoiceApi(std::move(read), std::move(write)));
    }
    return m_expenditureInvoices;
}
