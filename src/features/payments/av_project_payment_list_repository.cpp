/*
 * Turns a desktop project payment list query into the av query, carrying over project name and
 * payment stage.
 */
#include "features/payments/av_project_payment_list_repository.h"

AvProjectPaymentQuery AvProjectPaymentListRepository::avQueryOf(const DesktopProjectPaymentListQuery &query)
{
    AvProjectPaymentQuery avQuery = avPaymentQueryOf<AvProjectPaymentQuery>(query);
    avQuery.projectNameSnapshot = query.projectName;
    avQuery.paymentStage = query.paymentStage;
    return avQuery;
}
