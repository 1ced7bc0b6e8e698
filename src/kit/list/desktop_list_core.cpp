/*
 * Carries the workings behind a list page: its table and pagination, the query, selection, scroll
 * and focus kept in the workspace context, their restoring, and the detail, question and removal
 * dialogs. Scroll offsets are recorded only while their flag is set, so that moves made during a
 * restore do not replace the kept values. The table has to be built before columns, highlight or
 * scrolling are used. Code that resumes after a wait checks the page first, because the core lives
 * only as long as the page does.
 */
#include "kit/list/desktop_list_core.h"

#include "core/state/write_outcome.h"

#include "core/errors.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/table/desktop_data_table.h"
#include "kit/table/desktop_table_pagination.h"
#include "kit/table/desktop_table_selection.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

#include <algorithm>

namespace {

// Drops the fraction and keeps the offset in the bar's range: with a maximum of 300, 450.7 becomes
// 300 and -5 becomes 0. The inner max keeps the upper bound from falling below the lower one,
// which std::clamp does not allow.
void scrollWithin(QScrollBar *bar, double offset)
{
    bar->setValue(std::clamp(int(offset), 0, std::max(0, bar->maximum())));
}

} // namespace

DesktopListCore::DesktopListCore(QWidget *page, DesktopWorkspaceContextController *context, QString name)
    : m_page(page)
    , m_context(context)
    , m_name(std::move(name))
{}

DesktopListCore::~DesktopListCore()
{
    // The focus handler captures this core, but its connection belongs to the page, so it has to
    // be cut before the core goes.
    stopTrackingFocus();
}

void DesktopListCore::buildTable()
{
    m_table = new DesktopDataTable;
    m_table->setObjectName(partName("-table"));
    m_pagination = new DesktopTablePagination;
    m_pagination->setObjectName(partName("-pagination"));
    m_pagination->setPageSizes({10, 20, 50, 100});
    QObject::connect(m_table, &DesktopDataTable::scrollOffsetChanged, m_page, [this](int offset) {
        // Until finishRestore() sets the flag, the table's early moves must not replace the kept
        // offset that restoreTableScroll() has yet to read.
        if (m_recordTableScroll && m_context) {
            m_context->setTableScrollOffset(offset);
        }
    });
}

QString DesktopListCore::partName(const char *part) const
{
    // A page named "orders" has a table named "orders-table".
    return m_name + QLatin1String(part);
}

DesktopTableColumnState *
DesktopListCore::buildColumnState(const QList<DesktopTableColumn> &columns,
                                  const QList<DesktopTableColumnState::Column> &optional,
                                  const QStringList &shown, const DesktopTableColumnState::Options &options,
                                  bool kept, DesktopColumnSettings *settings, QString signature)
{
    m_columnState = new DesktopTableColumnState(columns, optional, shown, kept ? m_context.data() : nullptr,
                                                options, m_page);
    m_columnState->bind(m_table, settings);
    // Stored beside the columns it describes, so a first updateColumns() with the same signature
    // does nothing.
    m_columnSignature = std::move(signature);
    return m_columnState;
}

// Calls `make` only when the signature differs from the last one. The signature must therefore
// reflect everything the columns depend on; a change it does not show is skipped.
void DesktopListCore::updateColumns(const QString &signature,
                                    const std::function<QList<DesktopTableColumn>()> &make)
{
    if (signature == m_columnSignature) {
        return;
    }
    m_columnSignature = signature;
    // Where a column state is bound to the table, new columns go through it, so that it does not
    // go on working with the old set.
    if (m_columnState) {
        m_columnState->setColumns(make());
    } else {
        m_table->setColumns(make());
    }
}

// Without `keep` the row is marked in the table only, and the row id kept in the context stays as
// it was.
void DesktopListCore::highlight(const std::optional<QString> &id, bool keep)
{
    m_highlighted = id;
    m_table->setSelectedId(id);
    if (keep && m_context) {
        m_context->setSelectedRow(id);
    }
}

void DesktopListCore::keepQuery(DesktopWorkspaceContextSnapshot::Filters filters, int page,
                                QString sortColumn, QString sortDirection,
                                DesktopWorkspaceContextSnapshot::Changes changes)
{
    // The caller's `changes` are the base, and the four query fields overwrite whatever it set for
    // them. Everything goes into the context as one update over the current snapshot, so the
    // context must exist here.
    changes.filters = std::move(filters);
    changes.page = page;
    changes.sortColumn = std::move(sortColumn);
    changes.sortDirection = std::move(sortDirection);
    m_context->update(m_context->snapshot().copyWith(changes));
}

// Restores in steps: a zero timer starts `load` on a later turn of the event loop, and when that
// answers true, runRestore() brings back the scroll offset and the view one turn later still.
// `readable` is optional and is asked again at each step, since the answer may change during a
// wait.
void DesktopListCore::restoreAfterFrame(std::function<QCoro::Task<bool>()> load, std::function<void()> view,
                                        std::function<bool()> readable)
{
    if (readable && !readable()) {
        markRestored();
        return;
    }
    QTimer::singleShot(0, m_page, [this, load = std::move(load), view = std::move(view), readable] {
        if (readable && !readable()) {
            markRestored();
            return;
        }
        runRestore(m_page, this, load, view, readable);
    });
}

// The core lives as long as its page: while `page` is there, so is `core`.
QCoro::Task<void> DesktopListCore::runRestore(QPointer<QWidget> page, DesktopListCore *core,
                                              std::function<QCoro::Task<bool>()> load,
                                              std::function<void()> view, std::function<bool()> readable)
{
    // The callables are by-value parameters, so the coroutine holds its own copies; the timer
    // lambda that started it is gone by the time the load finishes.
    QCoro::Task<bool> loading = load();
    const bool viewBack = co_await std::move(loading);
    if (!page) {
        co_return;
    }
    // A false answer leaves the scroll offset and the view alone but still ends the restore, or
    // the table's scrolling would stay unrecorded.
    if (!viewBack) {
        core->finishRestore();
        co_return;
    }
    // One more turn lets the table lay out the loaded rows, so that its scroll bar has its range
    // before the offset is clamped to it.
    QTimer::singleShot(0, page, [core, view = std::move(view), readable = std::move(readable)] {
        if (!core->m_context) {
            return;
        }
        if (!readable || readable()) {
            core->restoreTableScroll();
            view();
        }
        // Comes after the scrolling, so an offset clamped during the restore is not recorded over
        // the kept one.
        core->finishRestore();
    });
}

void DesktopListCore::restoreTableScroll()
{
    QScrollBar *bar = m_table->bodyView() ? m_table->bodyView()->verticalScrollBar() : nullptr;
    const int maximum = bar ? bar->maximum() : 0;
    // A kept offset of 900 with a maximum of 400 ends at 400; without a body view the maximum is 0
    // and the table goes to its top.
    m_table->setScrollOffset(
        std::clamp(int(m_context->snapshot().tableScrollOffset()), 0, std::max(0, maximum)));
}

void DesktopListCore::restoreFocus(QWidget *target, bool onlyWhenShownAndEnabled)
{
    if (target && (!onlyWhenShownAndEnabled || (target->isVisible() && target->isEnabled()))) {
        target->setFocus(Qt::OtherFocusReason);
    }
}

void DesktopListCore::finishRestore()
{
    m_recordTableScroll = true;
    m_restored = true;
}

void DesktopListCore::trackFocus(std::function<std::optional<QString>(QWidget *)> keyOf)
{
    // With the page as context the connection ends with the page, and stopTrackingFocus() can find
    // it by receiver, as a lambda cannot be named in a disconnect.
    QObject::connect(qApp, &QApplication::focusChanged, m_page,
                     [this, keyOf = std::move(keyOf)](QWidget *, QWidget *now) {
                         // `now` is null when no widget has the focus, as after a switch to
                         // another application; the last focused element then stays kept.
                         if (!now || !m_context) {
                             return;
                         }
                         if (const std::optional<QString> key = keyOf(now)) {
                             m_context->setFocusedElement(*key);
                         }
                     });
}

void DesktopListCore::stopTrackingFocus()
{
    if (m_page) {
        // The null slot cuts every focusChanged connection from the application to the page, not
        // just the one trackFocus() made.
        QObject::disconnect(qApp, &QApplication::focusChanged, m_page, nullptr);
    }
}

void DesktopListCore::openDetailAt(double offset)
{
    m_detailOpen = true;
    m_detailScrollTarget = offset;
    // Recording pauses while the dialog fills, so that its scroll bar's own moves do not replace
    // the offset; scrollDetailBackAfterFrame() resumes it.
    m_recordDetailScroll = false;
    m_context->setDetailScrollOffset(offset);
}

void DesktopListCore::scrollDetailBackAfterFrame(std::function<bool()> current)
{
    QPointer<QWidget> page = m_page;
    QTimer::singleShot(0, m_page, [this, page, current = std::move(current)] {
        // When `current` says no, the call is out of date and leaves both the position and the
        // recording flag alone.
        if (!page || !current()) {
            return;
        }
        if (m_detailDialog) {
            scrollWithin(m_detailDialog->contentScrollArea()->verticalScrollBar(), m_detailScrollTarget);
        }
        // Set after the scroll: a target of 900 clamped to 400 moves the bar to 400, while the
        // context keeps 900.
        m_recordDetailScroll = true;
    });
}

// Lasts from the opening of the detail dialog until it has closed. The builder sets the dialog and
// route pointers, and the end clears them, so they are usable only in between.
QCoro::Task<void> DesktopListCore::showDetail(DetailDialog spec)
{
    m_detailOpen = true;
    QPointer<QWidget> page = m_page;
    // Named before the co_await: GCC 12 destroys a capturing lambda written inside the expression twice.
    const DesktopModalStack::Builder build = [this, page, spec](DesktopModalRoute *route) -> QWidget * {
        auto *dialog = new DesktopDetailDialog(spec.title);
        dialog->setObjectName(spec.objectName);
        dialog->setDialogWidth(spec.width);
        dialog->setDialogHeight(spec.height);
        dialog->setCloseLabel(spec.closeLabel);
        QPointer<DesktopModalRoute> guardedRoute(route);
        const auto held = spec.held;
        dialog->setOnClose([guardedRoute, held] {
            // While `held` answers true the dialog refuses to close; without a `held` it closes
            // whenever asked. The route is guarded because it may be gone before the dialog's
            // callback is.
            if (guardedRoute && !(held && held())) {
                guardedRoute->close();
            }
        });
        dialog->setOnRetry(spec.retry);
        QObject::connect(dialog->contentScrollArea()->verticalScrollBar(), &QScrollBar::valueChanged, dialog,
                         [this, page](int value) {
                             if (page && m_recordDetailScroll && m_context) {
                                 m_context->setDetailScrollOffset(value);
                             }
                         });
        m_detailDialog = dialog;
        m_detailRoute = route;
        // Runs last, when the dialog and route members are already set, so `built` can rely on
        // calls such as showDetailProgress().
        if (spec.built) {
            spec.built(dialog, route);
        }
        return dialog;
    };
    QCoro::Task<std::optional<bool>> shown = showDesktopModalDialog<bool>(m_page, build);
    co_await std::move(shown);
    // The page, and the core with it, may have gone while the dialog was open, so no member may be
    // touched before this check.
    if (!page) {
        co_return;
    }
    m_detailOpen = false;
    // A late detail no longer scrolls a dialog that is gone.
    ++m_detailGeneration;
    m_recordDetailScroll = false;
    m_detailDialog = nullptr;
    m_detailRoute = nullptr;
}

// The first case that applies wins: loading, then error, then no record. A retry thus shows
// loading even if the old error is still passed in. True means that the caller may fill in the
// content; the dialog must be open during the call.
bool DesktopListCore::showDetailProgress(bool loading, const std::optional<QString> &error,
                                         bool present) const
{
    DesktopDetailDialog *dialog = m_detailDialog;
    if (loading) {
        dialog->setMessage(std::nullopt);
        dialog->setState(DesktopDetailDialogState::Loading);
        return false;
    }
    if (error) {
        dialog->setMessage(*error);
        dialog->setState(DesktopDetailDialogState::Error);
        return false;
    }
    if (!present) {
        dialog->setMessage(std::nullopt);
        dialog->setState(DesktopDetailDialogState::Empty);
        return false;
    }
    return true;
}

QCoro::Task<void> DesktopListCore::ask(QWidget *page, DesktopListQuestion question,
                                       std::function<void(DesktopModalRoute *)> opened)
{
    // Named before the co_await: GCC 12 destroys a capturing lambda written inside the expression twice.
    const DesktopModalStack::Builder build = [question, opened](DesktopModalRoute *route) -> QWidget * {
        // The caller gets the route before the dialog is built, so it already holds it while
        // `build` runs.
        opened(route);
        return question.build(route);
    };
    QCoro::Task<std::optional<bool>> shown = showDesktopModalDialog<bool>(page, build);
    co_await std::move(shown);
}

// Turns an exception from `action` into a text, with no value for success. The outcome is filed
// under `place`, which is how runRemoval() can then ask about it by its route.
QCoro::Task<std::optional<QString>> DesktopListCore::failureTextOf(std::function<QCoro::Task<void>()> action,
                                                                   QPointer<QObject> place,
                                                                   WriteOutcome::Act act)
{
    std::exception_ptr failure;
    try {
        QCoro::Task<void> running = action();
        co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        WriteOutcome::settle(place, failure, false, act);
        co_return WriteOutcome::failureText(failure, failureListText(failure), act);
    }
    WriteOutcome::forget(place);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> DesktopListCore::runRemoval(QPointer<DesktopModalRoute> route,
                                                                std::function<QCoro::Task<void>()> remove,
                                                                std::function<void()> done, bool closesFirst,
                                                                std::function<void()> reload)
{
    QCoro::Task<std::optional<QString>> removal =
        failureTextOf(std::move(remove), route.data(), WriteOutcome::Act::remove);
    if (std::optional<QString> failure = co_await std::move(removal)) {
        // If it is unknown whether the removal took effect, the list is loaded again to show what
        // is really there. On any failure the route stays open here.
        if (WriteOutcome::isUnknown(route) && reload) {
            reload();
        }
        co_return failure;
    }
    // `closesFirst` decides whether `done` runs with the dialog already closed or still open. The
    // route is checked before each use, since it may go during the wait or within `done`.
    if (closesFirst && route) {
        route->close();
    }
    done();
    if (!closesFirst && route) {
        route->close();
    }
    co_return std::nullopt;
}

void DesktopListCore::toastExport(QWidget *page, bool saved, const QString &noun,
                                  const std::optional<QString> &failure)
{
    // A saved export wins over a failure text; one that neither saved nor failed shows no toast.
    if (saved) {
        DesktopToast::showSuccess(page, noun + QStringLiteral("已导出"));
    } else if (failure) {
        DesktopToast::showError(page, *failure);
    }
}

// Reads back what selectionText() wrote. Text that is not a JSON array gives an empty set, and
// members that are not strings are skipped: ["a",3,"a"] gives just a.
QSet<QString> DesktopListCore::storedSelection(const QString &stored)
{
    QSet<QString> ids;
    const std::optional<Json> document = JsonText::tryParse(stored.toUtf8());
    if (!document || !document->is_array()) {
        return ids;
    }
    for (const Json &value : *document) {
        if (value.is_string()) {
            ids.insert(JsonText::toQString(value.get<std::string>()));
        }
    }
    return ids;
}

QString DesktopListCore::selectionText(const QSet<QString> &ids)
{
    // A QSet has no fixed order, so the ids are sorted to give equal selections equal text: b and
    // a become ["a","b"].
    QStringList sorted(ids.cbegin(), ids.cend());
    sorted.sort();
    QJsonArray array;
    for (const QString &id : std::as_const(sorted)) {
        array.append(id);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Ids that are not on the page drop out: 9, 3 and 1 on a page of 1, 2, 3 give 1, 3.
QStringList DesktopListCore::inPageOrder(const QSet<QString> &ids, const QStringList &onPage)
{
    QStringList ordered;
    for (const QString &id : onPage) {
        if (ids.contains(id)) {
            ordered.append(id);
        }
    }
    return ordered;
}

QSet<QString> DesktopListCore::pageToggled(const QSet<QString> &ids, const QStringList &onPage)
{
    // Only the counts are compared, so `ids` must hold ids of this page alone: 3 selected of 3
    // clears them, 1 of 3 selects all 3.
    if (ids.size() == onPage.size()) {
        return {};
    }
    QSet<QString> all = ids;
    for (const QString &id : onPage) {
        all.insert(id);
    }
    return all;
}

DesktopTableSelection DesktopListCore::checkBoxes(const QSet<QString> &ids, bool open,
                                                  std::function<void(const QString &id)> toggle)
{
    DesktopTableSelection selection;
    selection.mode = DesktopTableSelectionMode::PageMulti;
    selection.enabled = true;
    selection.selectedIds = ids;
    // When not open, the boxes still show what is selected, but no row is selectable and no toggle
    // handler is set.
    selection.isSelectable = [open](const DesktopTableRowData &) { return open; };
    if (open) {
        selection.onToggle = [toggle = std::move(toggle)](const DesktopTableRowData &row) { toggle(row.id); };
    }
    return selection;
}
