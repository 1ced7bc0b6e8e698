/*
 * Decides whether a form may open, has the controller prepare the record and shows the form
 * dialog. `open` and `edit` check the rights and lead into each other by layout; `runEdit` waits
 * for the fresh detail first, while `runForm` opens the dialog and tidies up after it. Both
 * coroutines take the flow as a plain pointer and the page as a guarded one: the page stands for
 * the flow's lifetime, so after a wait the flow may be touched only if the page is still there.
 */
#include "kit/base_data/desktop_base_data_form_flow.h"

#include "core/async/ignoring_failure.h"
#include "core/base_data/desktop_base_data_controller_base.h"
#include "kit/base_data/desktop_base_data_form_dialog.h"
#include "kit/feedback/desktop_toast.h"

DesktopBaseDataFormFlow::DesktopBaseDataFormFlow(QWidget *page,
                                                 const DesktopBaseDataPageDefinition &definition,
                                                 QPointer<DesktopBaseDataControllerBase> controller,
                                                 ChangeNotifier *permissions, Calls calls)
    : m_page(page)
    , m_definition(definition)
    , m_controller(std::move(controller))
    , m_permissions(permissions)
    , m_calls(std::move(calls))
{}

bool DesktopBaseDataFormFlow::listLayout() const
{
    return m_definition.layout == DesktopBaseDataLayout::listToolbar;
}

void DesktopBaseDataFormFlow::open(const QString &id)
{
    // The right is asked at the moment of opening, and an empty id asks for the right to create.
    const bool allowed = id.isEmpty() ? m_calls.canCreate() : m_calls.canEdit();
    if (!m_controller || !allowed || m_calls.dialogOpen() || !m_definition.formEditor) {
        return;
    }
    if (listLayout()) {
        // An existing record opens on its fresh detail.
        if (!id.isEmpty()) {
            edit(id);
        } else if (!m_editOpening) {
            runForm(m_page, this, id, false);
        }
        return;
    }
    if (m_controller->isMutating()) {
        return;
    }
    runForm(m_page, this, id, false);
}

void DesktopBaseDataFormFlow::edit(const QString &id)
{
    if (!listLayout()) {
        open(id);
        return;
    }
    // An empty id is refused here, since it would stand for a new record.
    if (!m_controller || !m_calls.canEdit() || m_editOpening || m_calls.dialogOpen() ||
        m_controller->isDetailLoading() || !m_definition.formEditor || id.isEmpty()) {
        return;
    }
    runEdit(m_page, this, id);
}

QCoro::Task<void> DesktopBaseDataFormFlow::runEdit(QPointer<QWidget> page, DesktopBaseDataFormFlow *flow,
                                                   QString id)
{
    QPointer<DesktopBaseDataControllerBase> controller = flow->m_controller;
    // Set before the first wait, so that a second edit is refused by `edit` while this one reads.
    flow->m_editOpening = true;
    flow->m_calls.highlight(id);
    flow->m_calls.rebuild();
    // A failed read does not throw here; it is looked up below through `detailError`.
    co_await ignoringFailure(controller->prepareForm(id));
    if (!page) {
        co_return;
    }
    flow->m_editOpening = false;
    // The read took time, so the right and the one-dialog rule are checked again. Without the
    // right or with another dialog open, the edit ends without a message.
    if (controller && flow->m_calls.canEdit() && !flow->m_calls.dialogOpen()) {
        if (const std::optional<QString> &error = controller->detailError()) {
            DesktopToast::showError(page, *error);
        } else if (controller->hasForm() && !controller->isDetailLoading()) {
            // Not awaited: the dialog runs by itself, and the `rebuild` below follows as soon as
            // it has been started.
            runForm(page, flow, id, true);
        }
    }
    flow->m_calls.rebuild();
}

QCoro::Task<void> DesktopBaseDataFormFlow::runForm(QPointer<QWidget> page, DesktopBaseDataFormFlow *flow,
                                                   QString id, bool prepared)
{
    QPointer<DesktopBaseDataControllerBase> controller = flow->m_controller;
    // Started without waiting, so the dialog opens at once with its loading view. After `runEdit`
    // the form is ready and is not read a second time.
    if (!prepared) {
        ignoringFailure(controller->prepareForm(id));
    }
    const bool isNew = id.isEmpty();
    // Asked again during the dialog's life. `page` is tested first because the calls belong to the
    // flow, which goes with the page.
    const std::function<bool()> allowed = [page, flow, isNew] {
        return page && (isNew ? flow->m_calls.canCreate() : flow->m_calls.canEdit());
    };
    DesktopBaseDataFormDialogSpec spec;
    spec.title = isNew ? flow->m_definition.texts.createTitle : flow->m_definition.texts.editTitle;
    spec.objectName = flow->m_definition.name + QStringLiteral("-form-dialog");
    spec.loadingText = flow->m_definition.texts.formLoading;
    spec.width = flow->m_definition.formWidth;
    spec.controller = controller;
    spec.allowed = allowed;
    spec.permissions = flow->m_permissions;
    spec.retry = [controller, allowed, id] {
        if (controller && allowed()) {
            ignoringFailure(controller->prepareForm(id));
        }
    };
    // The factory is handed on, not an editor: the dialog makes the fields when it is built.
    spec.editor = flow->m_definition.formEditor;
    spec.failuresAsText = flow->m_definition.formFailuresAsText;
    spec.confirmFirst = flow->m_definition.formConfirmFirst;
    spec.opened = [page, flow](DesktopModalRoute *route) {
        if (page) {
            flow->m_calls.setDialog(route);
        }
    };
    // The list tool bar layout switches to the failure-text style and its own texts; the header
    // layout keeps the spec's defaults.
    if (flow->listLayout()) {
        const DesktopBaseDataPageTexts &texts = flow->m_definition.texts;
        spec.style = DesktopBaseDataFormStyle::failureText;
        spec.discardTitle = texts.discardTitle;
        spec.discardMessage = texts.discardMessage;
        spec.noSaveRight = texts.noSaveRight;
    }
    QCoro::Task<bool> shown = showDesktopBaseDataFormDialog(page, std::move(spec));
    co_await std::move(shown);
    if (!page) {
        co_return;
    }
    // The dialog is reported as gone before `rebuild`, so that the page redraws with no dialog
    // open. Whether the form was saved makes no difference here.
    flow->m_calls.setDialog(nullptr);
    // An edit leaves its record selected in the list tool bar layout.
    if (flow->m_controller && (!flow->listLayout() || isNew)) {
        flow->m_controller->closeForm();
    }
    flow->m_calls.rebuild();
}
