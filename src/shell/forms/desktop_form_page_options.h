#pragma once

#include "core/errors.h"
#include "core/files/desktop_file_choosers.h"
#include "shell/forms/desktop_form_resubmission.h"

#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

// What a business form page is opened with: where it shows, its controller, the record it edits or
// resubmits and what it tells its caller.
template <typename Controller>
struct DesktopFormPageOptions
{
    // The dialog's content instead of a workspace tab page.
    bool asDialog = false;
    // A controller its caller owns and disposes.
    Controller *controller = nullptr;
    // Used without a controller; the page owns what it makes. Without either the page makes a
    // factory controller.
    std::function<Controller *()> createController;
    // The caller's write right; only an answer of false refuses the save.
    std::function<bool()> canSubmit;
    // The returned record being resubmitted (its seed and coordinator); the page loads its business id.
    std::shared_ptr<DesktopFormResubmission> resubmit;
    // The stored record to edit, when no resubmission is given.
    std::optional<QString> editBusinessId;
    std::function<void()> onCancel;
    std::function<void()> onSubmitted;
    // A save went out and its answer never came: the list behind reloads (a form tab's; a dialog's
    // caller reloads as it closes), the form stays.
    std::function<void()> onMaybeSaved;
    // The system open dialog unless a test hands in its own.
    std::optional<DesktopFileChooser> fileChooser;
};

// The caller's controller, else one the page makes (by the factory, else a default one); `owned`
// tells whether the page disposes it.
template <typename Controller>
Controller *desktopFormPageController(const DesktopFormPageOptions<Controller> &options, bool &owned)
{
    owned = false;
    if (options.controller) {
        return options.controller;
    }
    owned = true;
    Controller *made = options.createController ? options.createController() : nullptr;
    return made ? made : new Controller();
}

// Runs `update` (the page's binding) on each change of the controller and of the resubmission, for as
// long as `page` lives.
template <typename Controller>
void watchDesktopFormPage(QObject *page, const DesktopFormPageOptions<Controller> &options,
                          Controller *controller, std::function<void()> update)
{
    QObject::connect(controller, &ChangeNotifier::changed, page, update);
    if (options.resubmit) {
        QObject::connect(options.resubmit.get(), &ChangeNotifier::changed, page, update);
    }
}

// Whether the page's rights allow its save; with no check given they do.
template <typename Controller>
bool desktopFormPermitted(const DesktopFormPageOptions<Controller> &options)
{
    return !options.canSubmit || options.canSubmit();
}

// A save of the page runs: its controller's, or the resubmission's around it.
template <typename Controller>
bool desktopFormSaving(const DesktopFormPageOptions<Controller> &options,
                       const QPointer<Controller> &controller)
{
    return (controller && controller->isSubmitting()) || (options.resubmit && options.resubmit->isBusy());
}

// The page's cancel: the caller's, called from a copy, since it may close the page and its options.
template <typename Controller>
std::function<void()> desktopFormCancel(const DesktopFormPageOptions<Controller> &options)
{
    return [&options] {
        if (const std::function<void()> cancel = options.onCancel) {
            cancel();
        }
    };
}

// Ends the page's listening to the resubmission and the controller, and disposes a controller the
// page made.
template <typename Controller>
void releaseDesktopFormPage(QObject *page, const QPointer<Controller> &controller, bool owned,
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

// What a form page does with its record: a new one, a stored one, or a returned one resubmitted.
enum class DesktopFormMode
{
    create,
    edit,
    resubmit
};

// The texts of a mode for the form's subject ("成本录入", "项目付款"): the header, the primary button and
// the success notice ("成本录入" / "提交成本录入" / "成本录入已提交" for a new one, "修改…" / "保存…" /
// "…已更新" for an edit, "修改…" / "重新提交…" / "…已重新提交" for a resubmission).
struct DesktopFormModeTexts
{
    QString title;
    QString submitLabel;
    QString success;
};
DesktopFormModeTexts desktopFormModeTexts(DesktopFormMode mode, const QString &subject);

struct DesktopFormFrameSpec;

// The header and footer texts of a form on a workspace tab in a mode: the mode's title (or, for a new
// record, `createTitle` when the form has its own), the mode's subtitle, the mode's submit label and
// "取消".
struct DesktopFormTabTexts
{
    QString subject;
    std::optional<QString> createTitle;
    QString createSubtitle;
    QString editSubtitle;
    QString resubmitSubtitle;
};
void applyDesktopFormTabTexts(DesktopFormFrameSpec &spec, DesktopFormMode mode,
                              const DesktopFormTabTexts &texts);

// The mode of a page opened with these: a resubmission, else an edit when a record is named.
inline DesktopFormMode desktopFormMode(const std::shared_ptr<DesktopFormResubmission> &resubmit,
                                       const std::optional<QString> &editBusinessId)
{
    if (resubmit) {
        return DesktopFormMode::resubmit;
    }
    return editBusinessId ? DesktopFormMode::edit : DesktopFormMode::create;
}

template <typename Controller>
DesktopFormMode desktopFormMode(const DesktopFormPageOptions<Controller> &options)
{
    return desktopFormMode(options.resubmit, options.editBusinessId);
}

// The record a page loads: the resubmission's, else the edited one, else none (empty).
inline QString desktopFormBusinessId(const std::shared_ptr<DesktopFormResubmission> &resubmit,
                                     const std::optional<QString> &editBusinessId)
{
    return resubmit ? resubmit->businessId() : editBusinessId.value_or(QString());
}

template <typename Controller>
QString desktopFormBusinessId(const DesktopFormPageOptions<Controller> &options)
{
    return desktopFormBusinessId(options.resubmit, options.editBusinessId);
}

// The save step of a resubmission: the page's controller saves the edited record for resubmission
// (`updateForResubmit` with the given arguments), refused with "页面已关闭" once the page let go of it.
template <typename Controller, typename... Arguments>
QCoro::Task<void> saveDesktopFormResubmission(QPointer<Controller> controller, Arguments... arguments)
{
    if (!controller) {
        throw StateError(QStringLiteral("页面已关闭"));
    }
    co_await controller->updateForResubmit(std::move(arguments)...);
}
