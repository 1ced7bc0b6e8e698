#pragma once

#include "shell/forms/desktop_business_form_dialog.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QWidget;

// The dialog of a form page: the page in dialog presentation over the given controller, or over a
// factory one the dialog makes and disposes when it ends (also when it fails), for a new record or the
// stored one `editBusinessId` names. `Page` takes `PageOptions` (asDialog, controller, canSubmit,
// editBusinessId, onCancel, onSubmitted); its busy flag (where it answers isBusy()) and the controller's
// save hold the dialog open.
template <typename Page, typename PageOptions, typename Controller>
QCoro::Task<bool> showDesktopFormPageDialog(std::function<bool()> canSubmit, QWidget *context,
                                            Controller *controller, QString discardTitle,
                                            std::optional<QString> editBusinessId = std::nullopt)
{
    struct MadeController
    {
        QPointer<Controller> made;

        ~MadeController()
        {
            if (made) {
                made->dispose();
                made->deleteLater();
            }
        }
    };
    MadeController owned;
    if (!controller) {
        owned.made = new Controller();
        controller = owned.made;
    }
    QPointer<Controller> used = controller;
    auto page = std::make_shared<QPointer<Page>>();
    DesktopBusinessFormDialogSpec spec;
    spec.discardTitle = std::move(discardTitle);
    spec.isSubmitting = [used, page] {
        if (used && used->isSubmitting()) {
            return true;
        }
        if constexpr (requires(const Page &shown) { shown.isBusy(); }) {
            return *page && (*page)->isBusy();
        } else {
            return false;
        }
    };
    spec.buildPage =
        [used, page, canSubmit = std::move(canSubmit), editBusinessId = std::move(editBusinessId)](
            QWidget *, std::function<void()> onCancel, std::function<void()> onSubmitted) -> QWidget * {
        PageOptions options;
        options.asDialog = true;
        options.controller = used;
        options.canSubmit = canSubmit;
        options.editBusinessId = editBusinessId;
        options.onCancel = std::move(onCancel);
        options.onSubmitted = std::move(onSubmitted);
        auto *built = new Page(std::move(options));
        *page = built;
        return built;
    };
    co_return co_await showDesktopBusinessFormDialog(context, std::move(spec));
}
