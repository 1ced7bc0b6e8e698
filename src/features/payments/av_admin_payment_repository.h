#pragma once

#include "features/payments/av_admin_payment_api.h"
#include "features/payments/desktop_general_payment_list_repository.h"

// The general payment list's reads in the av domain, in the factory list's shapes: rows and details
// are the record's nineteen keys, so the detail dialog reads the same keys in both domains.
class AvAdminPaymentRepository final
    : public AvPaymentListRepositoryOf<AvAdminPaymentRepository, DesktopGeneralPaymentListRepository,
                                       AvAdminPaymentApi>
{
public:
    using AvPaymentListRepositoryOf::AvPaymentListRepositoryOf;

    QCoro::Task<DesktopGeneralPaymentFeeTypeLabels> loadFeeTypeLabels() const override
    {
        return avApi().feeTypeLabels();
    }

    // The av query of a list query: "billNo" and "status" empty, an absent time empty.
    static AvAdminPaymentQuery avQueryOf(const DesktopGeneralPaymentListQuery &query)
    {
        AvAdminPaymentQuery avQuery = avPaymentQueryOf<AvAdminPaymentQuery>(query);
        avQuery.feeType = query.feeType;
        avQuery.supplierName = query.supplierName;
        return avQuery;
    }
};

extern template class AvPaymentListRepositoryOf<AvAdminPaymentRepository, DesktopGeneralPaymentListRepository,
                                                AvAdminPaymentApi>;
