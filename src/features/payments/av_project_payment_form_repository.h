#pragma once

#include "features/payments/av_payment_form_repository.h"
#include "features/payments/project_payment_gateway.h"

extern template class AvPaymentFormRepositoryOf<ProjectPaymentGateway>;

// The av gateway of the project payment form. Before anything is written it checks the payment
// against what it loaded itself (projects, suppliers, dictionaries, departments) and, for an edit,
// against the stored record of the last edit load.
class AvProjectPaymentFormRepository final : public AvPaymentFormRepositoryOf<ProjectPaymentGateway>
{
public:
    // The settings answer whether attachments and the remark may be left out; one that fails passes
    // its failure on.
    AvProjectPaymentFormRepository(std::shared_ptr<AvProjectFormTransport> transport,
                                   Setting attachmentsOptional, Setting remarkOptional);

    // The first 50 selectable projects whose name holds the trimmed keyword; the page arguments
    // are not used.
    QCoro::Task<QList<ProjectVo>> loadProjects(QString keyword, int pageNum, int pageSize) override;
    // Every enabled supplier; the arguments are not used.
    QCoro::Task<QList<SupplierVo>> loadSuppliers(QString, int, int) override
    {
        return AvPaymentSaveRules::loadSuppliers(m_state);
    }
    QCoro::Task<QList<DictOptionVo>> loadDepartments() override;

private:
    static QCoro::Task<QList<DictOptionVo>> runLoadDepartments(std::shared_ptr<State> state);
    static QCoro::Task<void> save(std::shared_ptr<State> state, ErpProjectPaymentBo payment, bool updating);
};
