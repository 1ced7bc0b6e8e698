#pragma once

#include "features/payments/desktop_project_payment_controller.h"
#include "features/payments/pages/desktop_payment_page_of.h"

#include <QtCore/QDate>

class DesktopDateInput;
class DesktopReadonlyInput;

struct DesktopProjectPaymentPageOptions final : DesktopFormPageOptions<DesktopProjectPaymentController>
{
};

using DesktopProjectPaymentPageBase =
    DesktopPaymentPageOf<DesktopProjectPaymentController, DesktopProjectPaymentPageOptions>;

extern template class DesktopPaymentPageOf<DesktopProjectPaymentController, DesktopProjectPaymentPageOptions>;

// The project payment form on the shared payment page: the project with its client and manager, the
// department (the user's own by default), the stage or the derived full payment, the central
// procurement supplier and the submit date, besides what both kinds show. The form takes any number
// of files.
class DesktopProjectPaymentPage final : public DesktopProjectPaymentPageBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopProjectPaymentPage)

public:
    explicit DesktopProjectPaymentPage(DesktopProjectPaymentPageOptions options, QWidget *parent = nullptr);
    ~DesktopProjectPaymentPage() override;

    const std::optional<DesktopProjectPaymentProject> &project() const { return m_values->project; }
    // "全款" shown instead of the stage select (cash, reserve fund).
    bool showsDerivedPayment() const { return methodPolicy().showsDerivedFullPayment(); }

    // Entry points of the controls (tests drive them as a user would).
    void chooseProject(const DesktopProjectPaymentProject &project);
    void chooseDepartment(const DesktopPaymentOption &option) { choose(&Values::department, option); }
    void chooseStage(const DesktopPaymentOption &option) { choose(&Values::paymentStage, option); }
    void chooseDate(const QDate &date);
    void openProjects() { ignoringFailure(runProjects()); }

private:
    QWidget *buildForm() override;
    void bind() override;
    QCoro::Task<void> open() override;
    QCoro::Task<void> runProjects();

    Field<DesktopSelectInput> m_project;
    Field<DesktopReadonlyInput> m_clientName;
    Field<DesktopReadonlyInput> m_clientPrincipal;
    Field<DesktopReadonlyInput> m_projectManager;
    OptionSelect m_department;
    OptionSelect m_stage;
    Field<DesktopReadonlyInput> m_derivedStage;
    Field<DesktopDateInput> m_date;
};
