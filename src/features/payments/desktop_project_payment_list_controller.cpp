#include "features/payments/desktop_project_payment_list_controller.h"

#include "core/errors.h"

namespace {

DesktopListSortRule projectPaymentSortRule()
{
    DesktopListSortRule rule;
    rule.columns = DesktopProjectPaymentListController::sortableColumns();
    rule.defaultColumn = QStringLiteral("submitDate");
    rule.defaultDirection = QStringLiteral("descending");
    rule.unknownColumnText = QStringLiteral("不支持的项目付款排序字段");
    rule.cyclesThroughUnsorted = true;
    rule.clearsDetail = true;
    return rule;
}

} // namespace

DesktopProjectPaymentListController::DesktopProjectPaymentListController(
    std::shared_ptr<DesktopProjectPaymentListRepository> repository, Clock now, QObject *parent)
    : DesktopProjectPaymentListControllerBase(std::move(repository),
                                              DesktopProjectPaymentListQuery::currentYear(now()),
                                              projectPaymentSortRule(), parent)
    , m_now(std::move(now))
{}

DesktopProjectPaymentListController::~DesktopProjectPaymentListController() = default;

const QStringList &DesktopProjectPaymentListController::sortableColumns()
{
    static const QStringList columns{
        QStringLiteral("projectNameSnapshot"), QStringLiteral("projectManagerNameSnapshot"),
        QStringLiteral("payeeName"),           QStringLiteral("submitDate"),
        QStringLiteral("paymentAmount"),       QStringLiteral("approveStatus"),
    };
    return columns;
}

QString DesktopProjectPaymentListController::idOf(const DesktopProjectPaymentListRow &row) const
{
    return row.paymentId;
}

DesktopProjectPaymentListQuery DesktopProjectPaymentListController::initialQuery() const
{
    return DesktopProjectPaymentListQuery::currentYear(m_now());
}
