/*
 * Describes each payment kind as a set of types, constants and pointers under identical names,
 * which the feature's templates take as their Kind parameter. An expression such as
 * this->*Kind::list thus picks the right controller at compile time, with no branch on the kind.
 * Both structs must offer every name that a shared template uses, or its instantiation for that
 * kind fails to compile. Being nested in the feature, they may name its members whatever their
 * access.
 */
#pragma once

#include "features/payments/av_admin_payment_api.h"
#include "features/payments/av_admin_payment_repository.h"
#include "features/payments/av_project_payment_api.h"
#include "features/payments/av_project_payment_list_repository.h"
#include "features/payments/desktop_general_payment_controller.h"
#include "features/payments/desktop_general_payment_export.h"
#include "features/payments/desktop_project_payment_controller.h"
#include "features/payments/desktop_project_payment_export.h"
#include "features/payments/pages/desktop_general_payment_list_page.h"
#include "features/payments/pages/desktop_general_payment_page.h"
#include "features/payments/pages/desktop_payment_form_dialog.h"
#include "features/payments/pages/desktop_project_payment_list_page.h"
#include "features/payments/pages/desktop_project_payment_page.h"
#include "features/payments/shell/desktop_av_payment_form_controllers.h"
#include "features/payments/shell/desktop_payments_shell_feature.h"

// What tells the two payment kinds apart in the shell: their pages and controllers, codes, routes,
// texts and where the feature keeps each kind's objects; the rest is one flow.
struct DesktopPaymentsShellFeature::ProjectKind
{
    using ListPage = DesktopProjectPaymentListPage;
    using ListInputs = DesktopProjectPaymentListPageInputs;
    using Page = DesktopProjectPaymentPage;
    using PageOptions = DesktopProjectPaymentPageOptions;
    using FormController = DesktopProjectPaymentController;
    using Export = DesktopProjectPaymentExport;
    using AvApi = AvProjectPaymentApi;
    using AvListRepository = AvProjectPaymentListRepository;
    using ListApi = DesktopProjectPaymentListApi;
    using ListRepository = DesktopProjectPaymentListRepository;

    // Refers to the shared code instead of repeating it as a literal. It is the key under which
    // the feature asks for this kind's rights.
    static inline const QString &code = projectPaymentCode;
    // Passed along when the list page is registered; the form page is registered without it.
    static inline const QString avCounterpart = QStringLiteral("av_payment_project");
    static inline const QString editTitle = QStringLiteral("编辑项目付款");
    static constexpr DesktopDestination listDestination = DesktopDestination::projectPaymentList;
    static constexpr DesktopDestination formDestination = DesktopDestination::projectPayment;
    // A pointer to the member, not to the controller: it is resolved on a feature instance at each
    // use and yields the value held then.
    static constexpr auto list = &DesktopPaymentsShellFeature::m_projectPaymentList;
    static constexpr auto context = &DesktopPaymentsShellFeature::m_projectPaymentListContext;
    // The controller shared by new-payment tabs in the factory domain. The feature's constructor
    // does not create it in av.
    static constexpr auto shared = &DesktopPaymentsShellFeature::m_projectPayment;
    static constexpr auto show = &showDesktopProjectPaymentDialog;
    // Both kinds' functions take the same parameters and differ in the returned controller, so one
    // call in the feature serves both.
    static constexpr auto createAv = &createAvProjectPaymentController;
    // Each kind has its own flag, so an open project dialog does not count as an open general one.
    static constexpr auto dialog = &DesktopPaymentsShellFeature::m_projectPaymentDialog;
};

// The list in av is read through the classes named AvAdminPayment, while the form in av uses
// AvGeneralPaymentFormRepository.
struct DesktopPaymentsShellFeature::GeneralKind
{
    using ListPage = DesktopGeneralPaymentListPage;
    using ListInputs = DesktopGeneralPaymentListPageInputs;
    using Page = DesktopGeneralPaymentPage;
    using PageOptions = DesktopGeneralPaymentPageOptions;
    using FormController = DesktopGeneralPaymentController;
    using Export = DesktopGeneralPaymentExport;
    using AvApi = AvAdminPaymentApi;
    using AvListRepository = AvAdminPaymentRepository;
    using ListApi = DesktopGeneralPaymentListApi;
    using ListRepository = DesktopGeneralPaymentListRepository;

    static inline const QString &code = generalPaymentCode;
    static inline const QString avCounterpart = QStringLiteral("av_payment_general");
    static inline const QString editTitle = QStringLiteral("编辑综合付款");
    // Take care when copying entries between the kinds: the destinations and the dialog flag have
    // the same type in both, so one that names the other kind's would still compile and act on the
    // wrong payments.
    static constexpr DesktopDestination listDestination = DesktopDestination::generalPaymentList;
    static constexpr DesktopDestination formDestination = DesktopDestination::generalPayment;
    static constexpr auto list = &DesktopPaymentsShellFeature::m_generalPaymentList;
    static constexpr auto context = &DesktopPaymentsShellFeature::m_generalPaymentListContext;
    static constexpr auto shared = &DesktopPaymentsShellFeature::m_generalPayment;
    static constexpr auto show = &showDesktopGeneralPaymentDialog;
    static constexpr auto createAv = &createAvGeneralPaymentController;
    static constexpr auto dialog = &DesktopPaymentsShellFeature::m_generalPaymentDialog;
};
