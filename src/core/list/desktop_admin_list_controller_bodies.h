/*
 * Runs the loads, form reads and writes of one administration list as static coroutines that hold
 * the controller through a QPointer, after a plain member call has checked the disposed and busy
 * flags. Loads and editor reads take a stamp from their DesktopLatestLoad, and only an answer that
 * still counts is taken. A write captures m_generation instead; its reload step closes the form,
 * may step the query back a page and runs the same load again.
 */
#pragma once

#include "core/async/completed_task.h"
#include "core/async/desktop_reloading_write.h"
#include "core/list/desktop_admin_list_controller.h"

#include <QtCore/QSet>

template <DesktopAdminListTraits Traits>
DesktopAdminListController<Traits>::DesktopAdminListController(Query query, Policy policy, QObject *parent)
    : ChangeNotifier(parent)
    , m_policy(std::move(policy))
    , m_query(std::move(query))
{}

template <DesktopAdminListTraits Traits>
DesktopAdminListController<Traits>::~DesktopAdminListController() = default;

/* The pointer goes into m_rows, so it holds only until the rows are next cleared or replaced. */
template <DesktopAdminListTraits Traits>
const typename Traits::Row *DesktopAdminListController<Traits>::rowWithId(const QString &id) const
{
    for (const Row &row : m_rows) {
        if (Traits::idOf(row) == id) {
            return &row;
        }
    }
    return nullptr;
}

template <DesktopAdminListTraits Traits>
bool DesktopAdminListController<Traits>::isIdleAndEmpty() const
{
    return m_rows.isEmpty() && !m_list.isLoading() && !m_editor.isLoading() && !m_editor.value() &&
           !m_formOpen && !m_list.error();
}

template <DesktopAdminListTraits Traits>
bool DesktopAdminListController<Traits>::holdsRows(const QStringList &ids) const
{
    /* Repeats shrink the set: ids a, a give one distinct id against two asked, so the answer is
       false, as it is for no ids. */
    const QSet<QString> distinct(ids.cbegin(), ids.cend());
    bool held = !m_list.isLoading() && !m_list.error() && !ids.isEmpty() && distinct.size() == ids.size();
    for (const QString &id : ids) {
        held = held && rowWithId(id);
    }
    return held;
}

template <DesktopAdminListTraits Traits>
void DesktopAdminListController<Traits>::notifyUnlessDisposed()
{
    if (!isDisposed()) {
        notifyListeners();
    }
}

template <DesktopAdminListTraits Traits>
QCoro::Task<void> DesktopAdminListController<Traits>::load()
{
    if (m_busy || isDisposed()) {
        return completedTask();
    }
    return runLoad(this);
}

template <DesktopAdminListTraits Traits>
QCoro::Task<void> DesktopAdminListController<Traits>::apply(Query query)
{
    if (isDisposed() || m_busy) {
        return completedTask();
    }
    try {
        check(query);
    } catch (...) {
        /* The refusal travels in the returned task, not as a throw from this call, with the query
           and rows still untouched. */
        return failedTask(std::current_exception());
    }
    m_query = std::move(query);
    /* Emptied before load(), whose first notification would otherwise show the old rows under the
       new query. */
    m_rows.clear();
    if (!m_policy.keepsTotalWhileLoading) {
        m_total = 0;
    }
    return load();
}

template <DesktopAdminListTraits Traits>
QCoro::Task<void> DesktopAdminListController<Traits>::runLoad(QPointer<DesktopAdminListController> self)
{
    if (!self || self->isDisposed() || !self->mayLoad()) {
        co_return;
    }
    const quint64 stamp = self->m_list.start();
    self->notifyListeners();
    const Query query = self->m_query;
    QCoro::Task<bool> read =
        self->m_list.await(self.data(), stamp, [self, query, stamp] { return self->read(query, stamp); });
    /* False ends here without touching self, which may be gone by now; the lines below rely on
       true meaning that the load still counts. */
    if (!co_await std::move(read)) {
        co_return;
    }
    if (std::optional<Loaded> loaded = self->m_list.take()) {
        /* The hook sees the whole result first, because the next line moves the rows out of it. */
        self->took(*loaded);
        self->m_rows = std::move(loaded->rows);
        self->m_total = loaded->total;
    }
    self->notifyListeners();
}

template <DesktopAdminListTraits Traits>
QCoro::Task<void> DesktopAdminListController<Traits>::prepareWith(QString formId,
                                                                  std::function<QCoro::Task<Editor>()> fetch)
{
    if (isDisposed() || m_busy) {
        return completedTask();
    }
    /* Set before runPrepare, which notifies before its first suspension, so listeners see the open
       form with its id. */
    m_formId = std::move(formId);
    return runPrepare(this, std::move(fetch));
}

template <DesktopAdminListTraits Traits>
QCoro::Task<void> DesktopAdminListController<Traits>::runPrepare(QPointer<DesktopAdminListController> self,
                                                                 std::function<QCoro::Task<Editor>()> fetch)
{
    const quint64 stamp = self->m_editor.start();
    self->m_formOpen = true;
    self->notifyListeners();
    QCoro::Task<bool> read = self->m_editor.await(self.data(), stamp, std::move(fetch));
    if (co_await std::move(read)) {
        self->notifyListeners();
    }
}

template <DesktopAdminListTraits Traits>
QCoro::Task<void> DesktopAdminListController<Traits>::mutate(Change change, QStringList deleted)
{
    if (isDisposed() || m_busy) {
        /* Unlike load(), a refused write fails its task, so the caller can tell that the change
           never started. */
        return refusedTask(m_policy.busyRefusal);
    }
    return runMutate(this, std::move(change), std::move(deleted));
}

template <DesktopAdminListTraits Traits>
void DesktopAdminListController<Traits>::stepBackIfEmptied(const QStringList &deleted)
{
    if constexpr (DesktopPagedAdminQuery<Query>) {
        /* Deleting both rows of a two-row page 3 moves the query to page 2, while page 1 stays.
           The check reads m_rows, so it must run before the reload clears them. */
        if (m_policy.stepsBack && m_query.pageNum() > 1 &&
            desktopPageEmptiedBy(m_rows, deleted, [](const Row &row) { return Traits::idOf(row); })) {
            m_query = m_query.copyWith(m_query.pageNum() - 1);
        }
    }
}

template <DesktopAdminListTraits Traits>
QCoro::Task<void> DesktopAdminListController<Traits>::runMutate(QPointer<DesktopAdminListController> self,
                                                                Change change, QStringList deleted)
{
    const int generation = self->m_generation;
    DesktopReloadingWrite steps;
    steps.opensBy(self->m_busy, self->m_list, [self] { self->notifyListeners(); });
    steps.current = [self, generation] { return !self->isDisposed() && generation == self->m_generation; };
    steps.reload = [self, deleted] {
        self->closeForm();
        self->stepBackIfEmptied(deleted);
        /* Keeping the rows keeps the total too, whatever keepsTotalWhileLoading says. */
        if (!self->m_policy.keepsRowsWhileReloading) {
            self->m_rows.clear();
            if (!self->m_policy.keepsTotalWhileLoading) {
                self->m_total = 0;
            }
        }
        /* Goes to runLoad directly, as load() returns at once while m_busy is set, and steps.end
           clears it only later. */
        return runLoad(self);
    };
    steps.end = [self] {
        self->m_busy = false;
        self->notifyUnlessDisposed();
    };
    return runDesktopReloadingWrite(self.data(), std::move(change), std::move(steps));
}

template <DesktopAdminListTraits Traits>
void DesktopAdminListController<Traits>::closeForm()
{
    m_editor.clear();
    m_formOpen = false;
    formClosed();
}

template <DesktopAdminListTraits Traits>
void DesktopAdminListController<Traits>::suspend()
{
    if (isDisposed()) {
        return;
    }
    /* m_busy is left alone: a write still under way clears it in its own end step, and until then
       further writes are refused. */
    ++m_generation;
    m_list.clear();
    closeForm();
    m_rows.clear();
    m_total = 0;
    suspended();
    notifyListeners();
}

template <DesktopAdminListTraits Traits>
void DesktopAdminListController<Traits>::dispose()
{
    if (isDisposed()) {
        return;
    }
    ++m_generation;
    closeForm();
    ChangeNotifier::dispose();
}
