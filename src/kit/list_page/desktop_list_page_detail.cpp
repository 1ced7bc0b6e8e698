/*
 * Shows one record's detail in a dialog and keeps the dialog in step with the controller. open()
 * starts run(), which sets the scroll offset, begins the read, saves the page state and then waits
 * for the dialog to close. startLoad() gives each read a generation number, and runLoad() drops a
 * reply whose number is no longer the current one. sync() brings the controller's loading, error
 * or content state into the dialog, with m_contentId and m_contentKey telling which content it
 * already shows.
 */
#include "kit/list_page/desktop_list_page_detail.h"

#include "core/async/ignoring_failure.h"
#include "core/list/desktop_list_controller_base.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/list/desktop_list_core.h"

DesktopListPageDetail::DesktopListPageDetail(QWidget *page, const DesktopListPageDefinition::Detail &spec,
                                             DesktopListControllerBase *controller, DesktopListCore &core,
                                             DesktopWorkspaceContextController *context, Calls calls)
    : m_page(page)
    , m_spec(spec)
    , m_controller(controller)
    , m_core(core)
    , m_context(context)
    , m_calls(std::move(calls))
{}

bool DesktopListPageDetail::held() const
{
    return m_spec.holdsWhileChanging && m_controller && m_controller->isDeleting();
}

void DesktopListPageDetail::open(const QString &id)
{
    run(m_page, this, id);
}

// The part lives as long as its page: while `page` is there, so is `self`.
QCoro::Task<void> DesktopListPageDetail::run(QPointer<QWidget> page, DesktopListPageDetail *self, QString id)
{
    const DesktopWorkspaceContextSnapshot &snapshot = self->m_context->snapshot();
    // The kept offset belongs to the selected row alone: with row A kept at 240, opening A starts
    // at 240 and opening B at 0. It is read before startLoad() and save(), which move the
    // highlight and the kept state on.
    self->m_core.openDetailAt(snapshot.selectedRowId() == id ? snapshot.detailScrollOffset() : 0);
    self->startLoad(id);
    self->m_calls.save();

    const DesktopListPageDefinition::Detail &spec = self->m_spec;
    QCoro::Task<void> shown =
        self->m_core.showDetail({spec.title, spec.objectName, spec.width, spec.height, QStringLiteral("关闭"),
                                 [page, self] { return page && self->held(); },
                                 [page, self] {
                                     // Reads the row highlighted at that moment, which need not be
                                     // the `id` the dialog was opened with.
                                     if (page && self->m_core.highlighted()) {
                                         self->startLoad(*self->m_core.highlighted());
                                     }
                                 },
                                 [self](DesktopDetailDialog *, DesktopModalRoute *) {
                                     // A new dialog has no content yet. Were the old id kept,
                                     // opening the same record again would look unchanged to
                                     // sync() and setContent() would be skipped.
                                     self->m_contentId.reset();
                                     self->sync();
                                 }});
    co_await std::move(shown);
    if (!page) {
        co_return;
    }
    self->m_contentId.reset();
    if (self->m_spec.closed) {
        self->m_spec.closed();
    }
}

void DesktopListPageDetail::startLoad(const QString &id)
{
    // The number is taken before the read starts, so a read still under way is outdated from here
    // on: once read 5 has begun, the reply to read 4 is dropped.
    const quint64 generation = m_core.nextDetailGeneration();
    m_core.highlight(id);
    runLoad(m_page, this, id, generation);
}

QCoro::Task<void> DesktopListPageDetail::runLoad(QPointer<QWidget> page, DesktopListPageDetail *self,
                                                 QString id, quint64 generation)
{
    QPointer<DesktopListControllerBase> controller = self->m_controller;
    co_await ignoringFailure(controller->loadDetail(id));
    if (!page || !controller) {
        co_return;
    }
    // Also handed to the scroll below, which comes a frame later, when another read may have
    // begun.
    const auto current = [page, self, generation] {
        return page && self->m_core.isCurrentDetail(generation);
    };
    if (!current()) {
        co_return;
    }
    // A failed read skips the `loaded` hook but still gets its scroll position back.
    if (!controller->detailError() && self->m_spec.loaded) {
        self->m_spec.loaded(id);
    }
    self->m_core.scrollDetailBackAfterFrame(current);
}

void DesktopListPageDetail::sync()
{
    DesktopDetailDialog *dialog = m_core.detailDialog();
    if (!dialog || !m_controller) {
        return;
    }
    const std::optional<QString> shown = m_controller->detailId();
    // On false the content, the footer and the remembered keys stay as they are.
    if (!m_core.showDetailProgress(m_controller->isDetailLoading(), m_controller->detailError(),
                                   shown.has_value())) {
        return;
    }
    const QString contentKey = m_spec.contentKey ? m_spec.contentKey() : QString();
    if (m_contentId != shown || m_contentKey != contentKey) {
        dialog->setContent(m_calls.content());
        m_contentId = shown;
        m_contentKey = contentKey;
    }
    // Done on each pass that reaches here, even with unchanged content, because the page's actions
    // can change while the record stays.
    m_calls.footer(dialog);
    dialog->setMessage(std::nullopt);
    dialog->setState(DesktopDetailDialogState::Content);
}
