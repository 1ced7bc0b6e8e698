#pragma once

#include "core/errors.h"
#include "features/payments/desktop_payment_form.h"
#include "features/payments/pages/desktop_payment_form_parts.h"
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

// Resubmit with a resubmission, edit with an edit id, else new.
inline DesktopPaymentFormMode desktopPaymentFormMode(const std::shared_ptr<DesktopFormResubmission> &resubmit,
                                                     const std::optional<QString> &editBusinessId)
{
    if (resubmit) {
        return DesktopPaymentFormMode::resubmit;
    }
    return editBusinessId ? DesktopPaymentFormMode::edit : DesktopPaymentFormMode::create;
}

// The payment the form loads: the resubmitted one, else the edited one.
inline QString desktopPaymentBusinessId(const std::shared_ptr<DesktopFormResubmission> &resubmit,
                                        const std::optional<QString> &editBusinessId)
{
    return resubmit ? resubmit->businessId() : editBusinessId.value_or(QString());
}

// Ends the page's listening to the resubmission and the controller, and disposes a controller the
// page made.
template <typename Controller>
void releaseDesktopPaymentPage(QObject *page, const QPointer<Controller> &controller, bool owned,
                               const std::shared_ptr<DesktopFormResubmission> &resubmit)
{
    if (resubmit) {
        QObject::disconnect(resubmit.get(), nullptr, page, nullptr);
    }
    if (!controller) {
        return;
    }
    QObject::disconnect(controller, nullptr, page, nullptr);
    if (owned) {
        controller->dispose();
        controller->deleteLater();
    }
}

struct DesktopPaymentSaveOutcome
{
    bool success = false;
    // The refusal or failure to show; empty on success.
    QString message;
};

template <typename Controller, typename Draft>
QCoro::Task<void> saveDesktopPaymentResubmission(QPointer<Controller> controller, Draft draft,
                                                 QList<DesktopPaymentAttachment> attachments)
{
    if (!controller) {
        throw StateError(QStringLiteral("页面已关闭"));
    }
    co_await controller->updateForResubmit(std::move(draft), std::move(attachments));
}

template <typename Controller, typename Draft>
QCoro::Task<DesktopPaymentSaveOutcome>
runDesktopPaymentSave(DesktopPaymentFormMode mode, QPointer<Controller> controller, Draft draft,
                      QList<DesktopPaymentAttachment> attachments, QStringList ossIds,
                      std::shared_ptr<DesktopFormResubmission> resubmit, std::function<bool()> canSubmit)
{
    DesktopPaymentSaveOutcome outcome;
    if (mode == DesktopPaymentFormMode::resubmit) {
        const Json body = draft.body.toJson();
        DesktopFormResubmission::Snapshot snapshot = [body, ossIds] {
            return desktopPaymentResubmitSnapshot(body, ossIds);
        };
        DesktopFormResubmission::SaveStep save = [controller, draft, attachments] {
            return saveDesktopPaymentResubmission<Controller, Draft>(controller, draft, attachments);
        };
        outcome.success =
            co_await resubmit->submit(std::move(snapshot), std::move(canSubmit), std::move(save));
        if (!outcome.success) {
            outcome.message = resubmit->failureMessage().value_or(QString());
        }
    } else {
        DesktopPaymentSubmitResult result;
        if (mode == DesktopPaymentFormMode::create) {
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
