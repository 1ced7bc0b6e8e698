#pragma once

#include "features/payments/desktop_payment_list_repository.h"
#include "features/payments/desktop_project_payment_list_api.h"
#include "features/payments/project_payment_repository.h"

extern template class DesktopTotalledListRepositoryOf<DesktopProjectPaymentListApi, ProjectPaymentRepository>;

// The project payment list's reads in the factory domain; the av repository answers the same
// operations over its own API.
class DesktopProjectPaymentListRepository
    : public DesktopTotalledListRepositoryOf<DesktopProjectPaymentListApi, ProjectPaymentRepository>
{
public:
    using DesktopTotalledListRepositoryOf::DesktopTotalledListRepositoryOf;
};
