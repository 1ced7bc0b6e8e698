/*
 * Takes a delete from the question before it to the work after it. ask() turns away a request that
 * cannot be asked and starts the coroutine run(), which builds the question and waits until it has
 * closed. The question deletes through remove(), which hands the controller's removal and its
 * after-work to DesktopListCore. m_open is true from the start of run() to the end of that wait,
 * and m_route is the handle by which dismiss() and the destructor close the question.
 */
#include "kit/list_page/desktop_list_page_delete.h"

#include "core/async/ignoring_failure.h"
#include "core/list/desktop_list_controller_base.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/list/desktop_list_core.h"
#include "kit/list/desktop_list_question.h"

DesktopListPageDelete::DesktopListPageDelete(QWidget *page, const DesktopListPageDefinition::Delete &spec,
                                             DesktopListControllerBase *controller, Calls calls)
    : m_page(page)
    , m_spec(spec)
    , m_controller(controller)
    , m_calls(std::move(calls))
{}

DesktopListPageDelete::~DesktopListPageDelete()
{
    if (m_route) {
        m_route->close();
    }
}

void DesktopListPageDelete::ask(QStringList ids, bool single, QString name)
{
    if (ids.isEmpty() || !m_calls.mayDelete() || m_calls.busy() || m_open) {
        return;
    }
    // A QCoro task runs at once up to its first wait, so m_open is already true when this call
    // returns and a second ask() is turned away.
    run(m_page, this, std::move(ids), single, std::move(name));
}

void DesktopListPageDelete::dismiss()
{
    if (m_route) {
        m_route->close();
    }
}

// The part lives as long as its page: while `page` is there, so is `self`.
QCoro::Task<void> DesktopListPageDelete::run(QPointer<QWidget> page, DesktopListPageDelete *self,
                                             QStringList ids, bool single, QString name)
{
    self->m_open = true;
    const DesktopListPageDefinition::Delete &spec = self->m_spec;
    const std::function<bool()> mayDelete = self->m_calls.mayDelete;
    const std::function<int()> revocations = self->m_calls.revocations;
    // Asked at a count of 2, a right that goes and comes back leaves the count at 3: the question
    // then stays refused although mayDelete() is true again. Without a count, mayDelete() alone
    // decides.
    const std::optional<int> askedAt =
        spec.staysDeniedOnceRevoked ? std::optional<int>(revocations()) : std::nullopt;
    DesktopListQuestion question = DesktopListQuestion::ofDelete(
        spec.dialogName, single ? spec.singleTitle : spec.batchTitle,
        single ? spec.singleText(name) : spec.batchText(int(ids.size())), spec.noRight,
        [page, mayDelete, revocations, askedAt] {
            return page && mayDelete() && (!askedAt || *askedAt == revocations());
        },
        [page, self, ids, single] { return self->remove(page, ids, single); }, true);
    question.confirmLabel = spec.confirmLabel;
    QCoro::Task<void> asked =
        DesktopListCore::ask(page, question, [self](DesktopModalRoute *route) { self->m_route = route; });
    co_await std::move(asked);
    // The page is tested before `self` is touched, since the part may have gone with it during the
    // wait.
    if (!page) {
        co_return;
    }
    // Both are reset before closedSingle(), so the callback already finds no question open.
    self->m_open = false;
    self->m_route = nullptr;
    if (single) {
        self->m_calls.closedSingle();
    }
}

QCoro::Task<std::optional<QString>> DesktopListPageDelete::remove(QPointer<QWidget> page, QStringList ids,
                                                                  bool single)
{
    // The callbacks below hold copies and guarded pointers instead of `this`, so they do not need
    // the part itself when they run.
    QPointer<DesktopListControllerBase> controller = m_controller;
    const std::function<void()> removed = m_calls.removed;
    const QString toast = m_spec.removedToast;
    return DesktopListCore::runRemoval(
        m_route,
        [controller, ids, single] {
            // front() needs a row, and ask() has already turned an empty list away.
            return single ? controller->remove(ids.front()) : controller->removeMany(ids);
        },
        [page, removed, toast] {
            if (page) {
                removed();
                if (!toast.isEmpty()) {
                    DesktopToast::showSuccess(page, toast);
                }
            }
        },
        false,
        [controller] {
            if (controller) {
                ignoringFailure(controller->load());
            }
        });
}
