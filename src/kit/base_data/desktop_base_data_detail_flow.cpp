/*
 * Opens the detail dialog of a record, fills it as the controller's form arrives and tidies up
 * after it closes. `open` starts the coroutine `run`, which settles the scroll position, starts
 * the read, shows the dialog and waits for its end. Meanwhile `sync` brings the dialog in line
 * with the read right and the form's state, and can be called at any time, as it returns when no
 * dialog is there. Whether the core records the scroll position doubles as the sign that the
 * fields are already built.
 */
#include "kit/base_data/desktop_base_data_detail_flow.h"

#include "core/async/ignoring_failure.h"
#include "core/base_data/desktop_base_data_controller_base.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "kit/base_data/desktop_base_data_page_definition.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/detail/desktop_detail_fields.h"
#include "kit/list/desktop_list_core.h"

DesktopBaseDataDetailFlow::DesktopBaseDataDetailFlow(QWidget *page,
                                                     const DesktopBaseDataPageDefinition &definition,
                                                     DesktopBaseDataControllerBase *controller,
                                                     DesktopListCore &core,
                                                     DesktopWorkspaceContextController *context,
                                                     ChangeNotifier *permissions, Calls calls)
    : m_page(page)
    , m_definition(definition)
    , m_controller(controller)
    , m_core(core)
    , m_context(context)
    , m_permissions(permissions)
    , m_calls(std::move(calls))
{}

bool DesktopBaseDataDetailFlow::listLayout() const
{
    return m_definition.layout == DesktopBaseDataLayout::listToolbar;
}

void DesktopBaseDataDetailFlow::open(const QString &id)
{
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle. `run` takes the id by value, so it stays valid across the wait.
    run(m_page, this, id);
}

// The part lives as long as its page: while `page` is there, so is `self`.
QCoro::Task<void> DesktopBaseDataDetailFlow::run(QPointer<QWidget> page, DesktopBaseDataDetailFlow *self,
                                                 QString id)
{
    DesktopListCore &core = self->m_core;
    core.highlight(id, false);
    core.nextDetailGeneration();
    // Taken before `setSelectedRow`, since the offset counts only if this record was the selected
    // one. With "a" left at 240, opening "a" again starts at 240 and opening "b" starts at 0.
    const DesktopWorkspaceContextSnapshot snapshot = self->m_context->snapshot();
    if (self->listLayout()) {
        // Back to where this record's detail was left, else from the top.
        const double offset = snapshot.selectedRowId() == id ? snapshot.detailScrollOffset() : 0;
        self->m_context->setSelectedRow(id);
        // The header layout does not keep the selection in the context here, so it compares with
        // the last id opened through this flow; another record also resets the stored offset to 0.
        core.openDetailAt(offset);
    } else if (self->m_lastId == id) {
        core.setDetailScrollTarget(snapshot.detailScrollOffset());
    } else {
        core.setDetailScrollTarget(0);
        self->m_context->setDetailScrollOffset(0);
    }
    self->m_lastId = id;
    // With recording off, the next `sync` that has a form builds new fields instead of keeping
    // those of the record before.
    core.stopRecordingDetailScroll();
    // A failure is not handled here, because `sync` reads `formError` and passes it on to the
    // dialog.
    ignoringFailure(self->m_controller->prepareForm(id));

    const DesktopBaseDataPageDefinition &definition = self->m_definition;
    QCoro::Task<void> shown = core.showDetail(
        {definition.texts.detailTitle,
         definition.name + QStringLiteral("-detail-dialog"),
         definition.detailWidth,
         std::nullopt,
         definition.texts.detailClose,
         {},
         [page, self, id] {
             // The page is checked first, since `self` may be used only while it exists. A retry
             // stops the recording as well, so the fields are rebuilt from the newly read form.
             if (page && self->m_calls.mayRead() && self->m_controller) {
                 self->m_core.stopRecordingDetailScroll();
                 ignoringFailure(self->m_controller->prepareForm(id));
             }
         },
         [page, self](DesktopDetailDialog *dialog, DesktopModalRoute *route) {
             // The dialog is the connection's context, so the connection ends with it, and losing
             // the read right shows in the open dialog at once.
             QObject::connect(self->m_permissions, &ChangeNotifier::changed, dialog, [page, self] {
                 if (page) {
                     self->sync();
                 }
             });
             self->m_calls.dialog(route);
             self->sync();
         }});
    co_await std::move(shown);
    // The page may have been destroyed during the wait and `self` with it, so nothing of `self`
    // may be touched before this check.
    if (!page) {
        co_return;
    }
    self->m_calls.dialog(nullptr);
    // The list tool bar layout keeps the record selected for the table and the page state.
    if (self->m_controller && !self->listLayout()) {
        self->m_controller->closeForm();
    }
    self->m_calls.closed();
}

void DesktopBaseDataDetailFlow::sync()
{
    DesktopDetailDialog *dialog = m_core.detailDialog();
    if (!dialog || !m_controller) {
        return;
    }
    // Comes before the form's state, so a record already loaded is also replaced by the forbidden
    // state once the right is lost.
    if (!m_calls.mayRead()) {
        dialog->setMessage(std::nullopt);
        dialog->setState(DesktopDetailDialogState::Forbidden);
        return;
    }
    if (!m_core.showDetailProgress(m_controller->isFormLoading(), m_controller->formError(),
                                   m_controller->hasForm())) {
        return;
    }
    dialog->setMessage(std::nullopt);
    // Fields are built once per read; later calls skip this block, which keeps the widgets and the
    // user's scroll position.
    if (!m_core.recordsDetailScroll()) {
        QWidget *fields = nullptr;
        if (m_definition.detailContent) {
            fields = m_definition.detailContent();
        }
        // Also reached when `detailContent` is set but returns null; without `detailFields`
        // either, the list of fields is empty.
        if (!fields) {
            fields = new DesktopDetailFields(m_definition.detailFields ? m_definition.detailFields()
                                                                       : QList<DesktopDetailField *>());
        }
        fields->setObjectName(m_definition.name + QStringLiteral("-detail-fields"));
        dialog->setContent(fields);
        dialog->setState(DesktopDetailDialogState::Content);
        // Back to where this record was left, once the fields are laid out.
        QPointer<DesktopDetailDialog> guarded(dialog);
        m_core.scrollDetailBackAfterFrame([guarded] { return !guarded.isNull(); });
        return;
    }
    // The content is still in place, so restoring the state is enough, for instance when the read
    // right comes back after the forbidden state.
    dialog->setState(DesktopDetailDialogState::Content);
}
