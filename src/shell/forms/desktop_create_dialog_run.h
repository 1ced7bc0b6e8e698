#pragma once

#include "shell/forms/desktop_form_dialog_opener.h"

#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class QWidget;

// One opening of a create dialog; the controller a feature makes for it (an av form's) is built as
// the dialog opens and disposed as it closes.
template <typename Controller>
struct DesktopCreateDialogRun
{
    // The shell still serves the scope it was built for.
    std::function<bool()> isCurrent;
    // The live create right: checked before the dialog shows, and the dialog's submit check.
    std::function<bool()> canCreate;
    // Builds the dialog's controller (null when none can be built); none: the dialog makes its own.
    std::function<Controller *()> createController;
    // Shows the dialog over the context with the submit check and the controller built, if any.
    std::function<QCoro::Task<bool>(std::function<bool()> canSubmit, QWidget *context,
                                    Controller *controller)>
        show;
    QWidget *context = nullptr;
    // After a saved dialog while the shell is still current: the list reloads.
    std::function<void()> onSaved;
    // Ends the built controller as the dialog closes; none: it is disposed, then deleted later.
    std::function<void(Controller *)> release;
};

// Opens the dialog under its kind's flag (see openDesktopFormDialog); completes with whether the
// form saved.
template <typename Controller>
QCoro::Task<bool> runDesktopCreateDialog(std::shared_ptr<DesktopFormDialogFlag> flag,
                                         DesktopCreateDialogRun<Controller> run)
{
    auto built = std::make_shared<QPointer<Controller>>();
    DesktopFormDialogRequest request;
    request.isCurrent = std::move(run.isCurrent);
    request.isAllowed = run.canCreate;
    if (run.createController) {
        request.prepare = [create = std::move(run.createController), release = std::move(run.release),
                           built]() -> std::function<void()> {
            Controller *controller = create();
            if (!controller) {
                return {};
            }
            *built = controller;
            if (release) {
                return [release, controller] { release(controller); };
            }
            return [controller] {
                controller->dispose();
                controller->deleteLater();
            };
        };
    }
    request.show = [show = std::move(run.show), canCreate = run.canCreate, context = run.context, built] {
        return show(canCreate, context, built->data());
    };
    request.onSaved = std::move(run.onSaved);
    return openDesktopFormDialog(std::move(flag), std::move(request));
}
