#pragma once

#include "core/money_amount.h"
#include "features/payments/desktop_payment_form.h"
#include "features/payments/pages/desktop_payment_form_parts.h"
#include "kit/forms/desktop_form_frame.h"
#include "shell/forms/desktop_form_page_base.h"
#include "shell/forms/desktop_form_page_options.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <optional>

// Reads the stored payment and shows it: the controller's values of it, its files, and the texts of
// the page's inputs set as the program sets them (no change mark). A failure shows on the page
// (saving still refuses until the payment has been read).
template <typename EditData, typename Page>
QCoro::Task<void> openDesktopPaymentEditData(QPointer<Page> self, QString id)
{
    const bool kept = co_await loadDesktopFormRecord(QPointer<QObject>(self.data()), self->m_record,
                                                     self->m_controller, std::move(id));
    if (!self || !kept || !self->m_controller) {
        co_return;
    }
    if (!self->m_record.value()) {
        self->showError(self->m_record.error().value_or(QString()));
        co_return;
    }
    const EditData &loaded = *self->m_record.value();
    auto &values = self->m_values;
    values = self->m_controller->editValues(loaded);
    self->m_attachments->setRows(loaded.attachments);
    setDesktopPaymentTexts({{self->m_amount.control, values.amount},
                            {self->m_payee.control, values.payeeName},
                            {self->m_bankName.control, values.bankName},
                            {self->m_bankAccount.control, values.bankAccount},
                            {self->m_remark.control, values.remark}});
}

// The save a page's primary button asks for: refused while one runs, without the right or when a
// check fails; else the draft of the form's values is saved in the page's mode and the outcome shows
// in the page's notices (`subject` names the form, "项目付款" or "综合付款").
template <typename Page>
QCoro::Task<void> submitDesktopPaymentPage(QPointer<Page> self, QString subject)
{
    Page *page = self.data();
    DesktopFormSubmit submit;
    submit.mode = page->mode();
    submit.subject = std::move(subject);
    submit.frame = page->m_frame;
    submit.ready = [page] { return page->m_controller && !page->isBusy(); };
    submit.refusal = [page] {
        return desktopPaymentSaveRefusal(page->mode(), page->permitted(), page->m_values.editing.has_value(),
                                         [page] { return page->firstFailure(); });
    };
    submit.saving = [page](bool saving) { page->m_submitting = saving; };
    submit.save = [page] {
        auto values = page->m_values;
        // The amount the check accepted goes as its plain digits ("1,280.50" as "1280.50").
        values.amount = MoneyAmount::plainText(values.amount);
        auto controller = page->m_controller;
        const auto draft = controller->buildDraft(values);
        const Json body = draft.body.toJson();
        const QStringList ossIds = page->m_attachments->ossIds();
        DesktopFormResubmission::Snapshot snapshot = [body, ossIds] {
            return desktopPaymentResubmitSnapshot(body, ossIds);
        };
        return runDesktopFormSave(page->mode(), controller, page->m_options.resubmit,
                                  page->m_options.canSubmit, std::move(snapshot), draft,
                                  page->m_attachments->rows());
    };
    submit.refresh = [page] { page->m_binding.update(); };
    submit.onSubmitted = page->m_options.onSubmitted;
    co_await submitDesktopFormPage(self.data(), std::move(submit));
}
