#pragma once

#include "features/invoices/desktop_invoice_apply_controller.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <exception>
#include <memory>
#include <optional>

class AvInvoiceApplyRepository;

// The av gateway's refusals are state errors whose text tells the user what to fix, so they show
// as they are; every other failure shows AppError's user message.
QString avInvoiceApplyFailureText(std::exception_ptr failure);

// The invoice application form over the av gateway, which only offers the stages a listed project
// may still be invoiced for.
class AvDesktopInvoiceApplyController final : public DesktopInvoiceApplyController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AvDesktopInvoiceApplyController)

public:
    explicit AvDesktopInvoiceApplyController(std::shared_ptr<AvInvoiceApplyRepository> repository,
                                             QObject *parent = nullptr);
    ~AvDesktopInvoiceApplyController() override;

    const std::shared_ptr<AvInvoiceApplyRepository> &repository() const { return m_repository; }

    // The loaded stages, in dictionary order, that the repository allows for the project; none
    // without a project or for one it has not listed.
    QList<invoiceform::DesktopInvoiceOption>
    projectStages(const std::optional<invoiceform::DesktopInvoiceProject> &project) const override;

private:
    std::shared_ptr<AvInvoiceApplyRepository> m_repository;
};
