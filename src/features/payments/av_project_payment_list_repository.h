#pragma once

#include "features/payments/av_project_payment_api.h"
#include "features/payments/desktop_project_payment_list_repository.h"

// The project payment list's reads in the av domain, in the factory list's shapes.
class AvProjectPaymentListRepository final
    : public AvPaymentListRepositoryOf<AvProjectPaymentListRepository, DesktopProjectPaymentListRepository,
                                       AvProjectPaymentApi>
{
public:
    using AvPaymentListRepositoryOf::AvPaymentListRepositoryOf;

    // The av query of a list query; the av-only filters stay empty.
    static AvProjectPaymentQuery avQueryOf(const DesktopProjectPaymentListQuery &query)
    {
        AvProjectPaymentQuery avQuery = avPaymentQueryOf<AvProjectPaymentQuery>(query);
        avQuery.projectNameSnapshot = query.projectName;
        avQuery.paymentStage = query.paymentStage;
        return avQuery;
    }
};

extern template class AvPaymentListRepositoryOf<AvProjectPaymentListRepository,
                                                DesktopProjectPaymentListRepository, AvProjectPaymentApi>;
