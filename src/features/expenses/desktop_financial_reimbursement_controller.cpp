/*
 * Supplies the reimbursement-specific parts of a generic finance list controller: the starting
 * query, sort rule, texts, loads, removal and export sheet. The overrides pass pages, summaries
 * and deletes to the main repository, and export pages to the export repository when one was
 * given. Headers and cells of the export come from the shared column table, so the workbook
 * follows the columns on screen.
 */
#include "features/expenses/desktop_financial_reimbursement_controller.h"

#include "core/list/desktop_finance_detail_list_controller_bodies.h"
#include "features/expenses/desktop_financial_reimbursement_columns.h"

// The header declares this instantiation extern, so the template's code is generated here, from
// the bodies included above. The three type arguments must match that declaration, or users of the
// base fail to link.
template class DesktopFinanceDetailListController<DesktopFinancialReimbursementRow,
                                                  DesktopFinancialReimbursementQuery,
                                                  DesktopFinancialReimbursementSummary>;

namespace {

// The default column is the one currentYear() hands to ofYear(), so the rule and the starting
// query agree; change both together.
DesktopListSortRule financialReimbursementSortRule()
{
    DesktopListSortRule rule;
    rule.columns = DesktopFinancialReimbursementQuery::sortableColumns();
    rule.defaultColumn = QStringLiteral("reimbursementDate");
    rule.defaultDirection = DesktopListPaging::descending;
    rule.unknownColumnText = QStringLiteral("不支持的报销明细排序字段");
    rule.cyclesThroughUnsorted = true;
    return rule;
}

DesktopFinanceDetailTexts financialReimbursementTexts()
{
    DesktopFinanceDetailTexts texts;
    texts.noneEligible = QStringLiteral("当前筛选条件下没有可付款的报销明细");
    texts.removalRefused = QStringLiteral("当前无法删除");
    // Puts canDeleteDetail() into words: type "admin", not "paid" and no payment application. The
    // text has to follow that test when it changes.
    texts.removalNotAllowed = QStringLiteral("只能删除未付且未锁定的综合报销");
    return texts;
}

} // namespace

// The base is initialised before the members, so `now` is still intact when it is called there and
// is moved into m_now only afterwards. An empty clock is replaced by the system time, which lets
// initialQuery() call m_now unchecked. A null main repository is replaced too, while a null export
// repository is kept and handled in fetchExportPage().
DesktopFinancialReimbursementController::DesktopFinancialReimbursementController(
    std::shared_ptr<const DesktopFinancialReimbursementRepository> exportRepository,
    std::shared_ptr<const DesktopFinancialReimbursementRepository> repository, Clock now, QObject *parent)
    : DesktopFinancialReimbursementControllerBase(
          DesktopFinancialReimbursementQuery::currentYear(now ? now() : QDateTime::currentDateTime()),
          financialReimbursementSortRule(), financialReimbursementTexts(), parent)
    , m_repository(repository ? std::move(repository)
                              : std::make_shared<const DesktopFinancialReimbursementRepository>())
    , m_exportRepository(std::move(exportRepository))
    , m_now(now ? std::move(now) : Clock([] { return QDateTime::currentDateTime(); }))
{}

DesktopFinancialReimbursementController::~DesktopFinancialReimbursementController() = default;

QStringList DesktopFinancialReimbursementController::exportHeaders()
{
    return DesktopFinancialReimbursementColumns::textColumns().columns().exportHeaders();
}

QStringList DesktopFinancialReimbursementController::exportCells(const DesktopFinancialReimbursementRow &row)
{
    // Held in a static so that exporting many rows does not fetch the column set anew for each
    // one.
    static const DesktopListColumns<DesktopFinancialReimbursementRow> columns =
        DesktopFinancialReimbursementColumns::textColumns().columns();
    return columns.exportCellsOf(row);
}

QCoro::Task<DesktopFinancialReimbursementControllerBase::Result>
DesktopFinancialReimbursementController::fetchPage(DesktopFinancialReimbursementQuery query)
{
    return m_repository->loadPage(std::move(query));
}

QCoro::Task<DesktopFinancialReimbursementSummary>
DesktopFinancialReimbursementController::fetchSummary(DesktopFinancialReimbursementQuery query)
{
    return m_repository->loadSummary(std::move(query));
}

QCoro::Task<DesktopFinancialReimbursementControllerBase::Result>
DesktopFinancialReimbursementController::fetchExportPage(DesktopFinancialReimbursementQuery query)
{
    // The main repository is the fallback and is not null after construction, so the result can be
    // used without a check.
    const auto &repository = m_exportRepository ? m_exportRepository : m_repository;
    return repository->api().list(std::move(query));
}

DesktopFinancialReimbursementQuery DesktopFinancialReimbursementController::initialQuery() const
{
    // Reads the clock at each call, so a query made after the turn of the year covers the new year
    // even if the controller was built in the old one.
    return DesktopFinancialReimbursementQuery::currentYear(m_now());
}

QCoro::Task<void> DesktopFinancialReimbursementController::sendRemoval(QString id)
{
    return m_repository->removeDetail(std::move(id));
}

DesktopFinanceDetailSheet<DesktopFinancialReimbursementRow>
DesktopFinancialReimbursementController::exportSheet() const
{
    // exportCells is static, so the sheet's cell function does not depend on this controller
    // staying alive.
    return {QStringLiteral("报销明细"), exportHeaders(),
            &DesktopFinancialReimbursementController::exportCells};
}
