/*
 * Derives the av query from a general payment list query, adding fee type and supplier name to the
 * shared part.
 */
#include "features/payments/av_admin_payment_repository.h"

AvAdminPaymentQuery AvAdminPaymentRepository::avQueryOf(const DesktopGeneralPaymentListQuery &query)
{
    AvAdminPaymentQuery avQuery = avPaymentQueryOf<AvAdminPaymentQuery>(query);
    avQuery.feeType = query.feeType;
    avQuery.supplierName = query.supplierName;
    return avQuery;
}
