/*
 * Instantiates the list's repository and controller templates in one place, matching the extern
 * declarations in the headers, so that other sources including those headers do not compile them
 * again.
 */
#include "features/payments/desktop_project_payment_list_controller.h"

#include "features/payments/av_project_payment_list_repository.h"

template class DesktopTotalledListRepositoryOf<DesktopProjectPaymentListApi, ProjectPaymentRepository>;
template class AvPaymentListRepositoryOf<AvProjectPaymentListRepository, DesktopProjectPaymentListRepository,
                                         AvProjectPaymentApi>;
template class DesktopListController<DesktopProjectPaymentListRow, DesktopProjectPaymentListQuery, Json>;
template class DesktopRepositoryListController<
    DesktopProjectPaymentListRepository, DesktopProjectPaymentListRow, DesktopProjectPaymentListQuery, Json>;
template class DesktopTotalledListController<DesktopProjectPaymentListRepository>;
