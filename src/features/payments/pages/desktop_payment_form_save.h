#pragma once

#include "core/errors.h"
#include "core/money_amount.h"
#include "features/payments/desktop_payment_form.h"
#include "features/payments/pages/desktop_payment_form_parts.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"
#include "shell/forms/desktop_form_page_options.h"
#include "shell/forms/desktop_form_resubmission.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

// The save both payment form pages run once their checks passed: a new payment is submitted, an
// edit updated, and a resubmission saved through the form's controller inside the resubmission,
// which records the record's body and its attachments' ids. The texts the pages show follow from it.

struct DesktopPaymentSaveOutcome
{
    bool success = false;
    // The refusal or failure to show; empty on success.
    QString message;
};

template <typename Controller, typename Draft>
QCoro::Task<DesktopPaymentSaveOutcome>
runDesktopPaymentSave(DesktopFormMode mode, QPointer<Controller> controller, Draft draft,
                      QList<DesktopPaymentAttachment> attachments, QStringList ossIds,
                      std::shared_ptr<DesktopFormResubmission> resubmit, std::function<bool()> canSubmit)
{
    DesktopPaymentSaveOutcome outcome;
    if (mode == DesktopFormMode::resubmit) {
        const Json body = draft.body.toJson();
        DesktopFormResubmission::Snapshot snapshot = [body, ossIds] {
            return desktopPaymentResubmitSnapshot(body, ossIds);
        };
        DesktopFormResubmission::SaveStep save = [controller, draft, attachments] {
            return saveDesktopFormResubmission<Controller>(controller, draft, attachments);
        };
        outcome.success =
            co_await resubmit->submit(std::move(snapshot), std::move(canSubmit), std::move(save));
        if (!outcome.success) {
            outcome.message = resubmit->failureMessage().value_or(QString());
        }
    } else {
        DesktopPaymentSubmitResult result;
        if (mode == DesktopFormMode::create) {
            result = co_await controller->submit(std::move(draft), std::move(attachments));
        } else {
            result = co_await controller->update(std::move(draft), std::move(attachments));
        }
        outcome.success = result.success;
        outcome.message = result.message;
    }
    if (!outcome.success && outcome.message.trimmed().isEmpty()) {
        outcome.message = DesktopPaymentFormTexts::resubmitFailed;
    }
    co_return outcome;
}

// The notices a finished save leaves: the mode's success text for the subject, else its failure.
inline void takeDesktopPaymentSaveOutcome(const DesktopPaymentSaveOutcome &outcome, DesktopFormMode mode,
                                          const QString &subject, std::optional<QString> &errorNotice,
                                          std::optional<QString> &successNotice)
{
    if (outcome.success) {
        errorNotice.reset();
        successNotice = desktopFormModeTexts(mode, subject).success;
    } else {
        successNotice.reset();
        errorNotice = outcome.message;
    }
}

// Reads the stored payment a page edits or resubmits; a failure shows on the page (saving still
// refuses until the payment has been read). None when it failed or the page or its controller went.
template <typename EditData, typename Page>
QCoro::Task<std::optional<EditData>> loadDesktopPaymentEditData(QPointer<Page> self, QString id)
{
    auto controller = self->m_controller;
    std::optional<EditData> loaded;
    std::optional<QString> failure;
    try {
        loaded = co_await controller->loadForEdit(id);
    } catch (...) {
        failure = AppError::messageOf(std::current_exception());
    }
    if (!self || !controller) {
        co_return std::nullopt;
    }
    if (!loaded) {
        self->showError(failure.value_or(QString()));
    }
    co_return loaded;
}

// Reads the stored payment and shows it: the controller's values of it, its files, and the texts of
// the page's inputs set as the program sets them (no change mark). A failure shows as above.
template <typename EditData, typename Page>
QCoro::Task<void> openDesktopPaymentEditData(QPointer<Page> self, QString id)
{
    const std::optional<EditData> loaded = co_await loadDesktopPaymentEditData<EditData>(self, std::move(id));
    if (!self || !loaded || !self->m_controller) {
        co_return;
    }
    auto &values = self->m_values;
    values = self->m_controller->editValues(*loaded);
    self->m_attachments->setRows(loaded->attachments);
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
    auto controller = self->m_controller;
    const std::shared_ptr<DesktopFormResubmission> resubmit = self->m_options.resubmit;
    if (!controller || self->isBusy()) {
        co_return;
    }
    const DesktopFormMode current = self->mode();
    Page *page = self.data();
    if (const std::optional<QString> refusal =
            desktopPaymentSaveRefusal(current, page->permitted(), page->m_values.editing.has_value(),
                                      [page] { return page->firstFailure(); })) {
        page->showError(*refusal);
        co_return;
    }
    const QList<DesktopPaymentAttachment> attachments = page->m_attachments->rows();
    const QStringList ossIds = page->m_attachments->ossIds();
    auto values = page->m_values;
    // The amount the check accepted goes as its plain digits ("1,280.50" as "1280.50").
    values.amount = MoneyAmount::plainText(values.amount);
    const auto draft = controller->buildDraft(values);
    page->m_submitting = true;
    page->refresh();
    const DesktopPaymentSaveOutcome outcome = co_await runDesktopPaymentSave(
        current, controller, draft, attachments, ossIds, resubmit, page->m_options.canSubmit);
    if (!self) {
        co_return;
    }
    self->m_submitting = false;
    std::optional<QString> errorNotice = self->m_frame->errorNotice();
    std::optional<QString> successNotice = self->m_frame->successNotice();
    takeDesktopPaymentSaveOutcome(outcome, current, subject, errorNotice, successNotice);
    self->m_frame->setNotices(errorNotice, successNotice);
    self->refresh();
    if (outcome.success) {
        DesktopWorkspaceEditScope::markSaved(self.data());
        if (self->m_options.onSubmitted) {
            self->m_options.onSubmitted();
        }
    }
}
