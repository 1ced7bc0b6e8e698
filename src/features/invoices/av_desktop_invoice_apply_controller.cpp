/*
 * Puts the av repository behind the shared invoice apply controller and narrows the stages on
 * offer to those the repository allows for the chosen project.
 */
#include "features/invoices/av_desktop_invoice_apply_controller.h"

#include "core/errors.h"
#include "features/invoices/av_invoice_apply_repository.h"

#include <QtCore/QStringList>

using namespace invoiceform;

QString avInvoiceApplyFailureText(std::exception_ptr failure)
{
    return refusalOrUserMessage(std::move(failure));
}

// The base is initialised before m_repository, so `repository` is still intact when the inner
// controller takes it and is moved only afterwards.
AvDesktopInvoiceApplyController::AvDesktopInvoiceApplyController(
    std::shared_ptr<AvInvoiceApplyRepository> repository, QObject *parent)
    : DesktopInvoiceApplyController(new InvoiceApplyController(repository, &avInvoiceApplyFailureText),
                                    parent)
    , m_repository(std::move(repository))
{}

AvDesktopInvoiceApplyController::~AvDesktopInvoiceApplyController() = default;

QList<DesktopInvoiceOption>
AvDesktopInvoiceApplyController::projectStages(const std::optional<DesktopInvoiceProject> &project) const
{
    QList<DesktopInvoiceOption> stages;
    if (!project) {
        return stages;
    }
    const QStringList allowed = m_repository->stagesFor(project->projectId);
    // Walking invoiceStages() keeps its order: with stages A, B, C and C, A allowed, the result is
    // A, C.
    for (const DesktopInvoiceOption &stage : invoiceStages()) {
        if (allowed.contains(stage.value)) {
            stages.append(stage);
        }
    }
    return stages;
}
