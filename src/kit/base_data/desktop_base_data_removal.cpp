/*
 * Runs a delete from question to result. `ask` starts the coroutine `run`, which builds the
 * question for the page's layout, opens it and waits until it closes; the question gets `remove`
 * as its action, which hands the controller's removal and the follow-up steps to the list core.
 * Both share `m_route`, set while the question is being built and cleared after it closes. Since
 * the page may go away during the wait, the page pointer is tested before the part is touched
 * again.
 */
#include "kit/base_data/desktop_base_data_removal.h"

#include "core/async/ignoring_failure.h"
#include "core/base_data/desktop_base_data_controller_base.h"
#include "core/errors.h"
#include "kit/base_data/desktop_base_data_delete_question.h"
#include "kit/base_data/desktop_base_data_page_definition.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/list/desktop_list_core.h"
#include "kit/list/desktop_list_question.h"

DesktopBaseDataRemoval::DesktopBaseDataRemoval(QWidget *page, const DesktopBaseDataPageDefinition &definition,
                                               DesktopBaseDataControllerBase *controller,
                                               ChangeNotifier *permissions, Calls calls)
    : m_page(page)
    , m_definition(definition)
    , m_controller(controller)
    , m_permissions(permissions)
    , m_calls(std::move(calls))
{}

void DesktopBaseDataRemoval::ask(QStringList ids, bool batch)
{
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    run(m_page, this, std::move(ids), batch);
}

// The part lives as long as its page: while `page` is there, so is `self`.
QCoro::Task<void> DesktopBaseDataRemoval::run(QPointer<QWidget> page, DesktopBaseDataRemoval *self,
                                              QStringList ids, bool batch)
{
    const DesktopBaseDataPageDefinition &definition = self->m_definition;
    const DesktopBaseDataPageTexts &texts = definition.texts;
    const auto one = [&texts, &definition, &ids] {
        // Needs at least one id, as `front()` on an empty list is undefined. Without `nameOf` the
        // blank name makes `deleteOne` use the unnamed text.
        return texts.deleteOne(definition.nameOf ? definition.nameOf(ids.front()) : QString());
    };
    const std::function<bool()> allowed = self->m_calls.mayDelete;
    // The page is tested first, so the copied check, which must be set, is not called once the
    // page is gone.
    const auto mayDelete = [page, allowed] { return page && allowed(); };
    const auto remove = [page, self, ids] { return self->remove(page, ids); };
    const auto opened = [self](DesktopModalRoute *route) {
        // The route has to be stored before the question is built, because `remove` reads it from
        // the member when the action runs.
        self->m_route = route;
        self->m_calls.dialog(route);
    };
    // Named before the co_await: GCC 12 destroys a capturing lambda written inside the expression twice.
    DesktopModalStack::Builder ask;
    if (definition.layout == DesktopBaseDataLayout::listToolbar) {
        // Here `batch` picks the wording, not the number of ids: one ticked row asked as a batch
        // reads "1 条", while a row's own delete shows its name.
        const DesktopListQuestion asked = DesktopListQuestion::ofDelete(
            definition.name + QStringLiteral("-delete-dialog"),
            batch && !texts.deleteManyTitle.isEmpty() ? texts.deleteManyTitle : texts.deleteTitle,
            batch ? texts.deleteMany(int(ids.size())) : one(), texts.noDeleteRight, mayDelete, remove, false);
        ask = [opened, asked](DesktopModalRoute *route) -> QWidget * {
            opened(route);
            return asked.build(route);
        };
    } else {
        // Here the number of ids picks the wording and `batch` is not read: a single id is asked
        // by name, several by count.
        const DesktopBaseDataDeleteQuestion asked{texts.deleteTitle,
                                                  definition.name,
                                                  ids.size() == 1 ? one() : texts.deleteMany(int(ids.size())),
                                                  mayDelete,
                                                  self->m_permissions,
                                                  remove};
        ask = [opened, asked](DesktopModalRoute *route) -> QWidget * {
            opened(route);
            return asked.build(route);
        };
    }
    QCoro::Task<std::optional<bool>> asked = showDesktopModalDialog<bool>(page, ask);
    co_await std::move(asked);
    // Past this point `self` is valid only if the page still exists, so leaving here also skips
    // the dialog callback.
    if (!page) {
        co_return;
    }
    self->m_route = nullptr;
    self->m_calls.dialog(nullptr);
}

QCoro::Task<std::optional<QString>> DesktopBaseDataRemoval::remove(QPointer<QWidget> page, QStringList ids)
{
    // The lambdas below capture copies instead of `this`, so they can run without reading the
    // part's members.
    QPointer<DesktopBaseDataControllerBase> controller = m_controller;
    const QString noRight = m_definition.texts.noDeleteRight;
    const QString deleted = m_definition.texts.deleted;
    return DesktopListCore::runRemoval(
        m_route,
        [controller, ids, noRight] {
            if (!controller) {
                // Throws before a task exists, with the lost-right text as the failure's message.
                throw StateError(noRight);
            }
            return controller->removeMany(ids);
        },
        [page, deleted] {
            // The texts made by `ofList` leave `deleted` empty, so that wording shows no toast.
            if (page && !deleted.isEmpty()) {
                DesktopToast::showSuccess(page, deleted);
            }
        },
        true,
        [controller] {
            if (controller) {
                // The reload is started without being awaited, and its failure does not count as a
                // failure of the delete.
                ignoringFailure(controller->load());
            }
        });
}
