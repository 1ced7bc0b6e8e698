#pragma once

#include "core/async/completed_task.h"
#include "core/list/desktop_query_list.h"
#include "features/system_records/system_access_records.h"

#include <QtCore/QPointer>

#include <functional>
#include <optional>
#include <utility>

// An administration list as the shared list page reads and drives it: a query list over the controller
// of a users, roles, directory or tools kind, whose writes count as the list's change in progress. Its
// filters travel in the controller's query by their request names, the date range under the kind's
// own two keys; nothing loads without the read right or while the controller may not load. A delete
// through the list is the kind's own removal of the ids. A kind adds what it reads besides (ticks it
// keeps, a detail) by amending the source.
template <typename Controller>
class SystemAdminList : public DesktopQueryList
{
public:
    using Row = typename Controller::Row;

    struct Keys
    {
        // The filters the list drives, in their order (the range apart).
        QStringList filters;
        // The query's keys of the date range's two ends; none for a list without a range.
        std::optional<std::pair<QString, QString>> range = std::nullopt;
        // A filter whose value the list never changes (dictionary data keep their type): its value.
        std::function<std::optional<QString>(const QString &key)> pinned = {};
        // What a delete through the list is refused with.
        QString refusal;
        // The kind's removal of loaded rows; a delete through the list is refused without it.
        std::function<QCoro::Task<void>(QStringList ids)> removes = {};
        // Whether a row may be acted on as ticked (never the super administrator); every row without it.
        std::function<bool(const Row &row)> tickable = {};
    };

    SystemAdminList(Controller *controller, std::function<bool()> mayRead, Keys keys,
                    const std::function<void(Source &source)> &amend, QObject *parent = nullptr)
        : DesktopQueryList(sourceOf(controller, std::move(mayRead), keys, amend), parent)
        , m_admin(controller)
        , m_removes(std::move(keys.removes))
        , m_tickable(std::move(keys.tickable))
        , m_refusal(std::move(keys.refusal))
    {}

    Controller *controller() const { return m_admin; }
    // The page's rows; none once the controller is gone.
    QList<Row> records() const { return m_admin ? m_admin->rows() : QList<Row>(); }
    // The loaded row with the id; none when the page has no such row.
    const Row *rowOf(const QString &id) const { return m_admin ? m_admin->rowWithId(id) : nullptr; }
    // The ticked rows that may be acted on, in page order.
    QList<Row> selectedRecords() const
    {
        QList<Row> chosen;
        for (const Row &row : records()) {
            if (selectedIds().contains(Controller::idOf(row)) && (!m_tickable || m_tickable(row))) {
                chosen.append(row);
            }
        }
        return chosen;
    }

    QCoro::Task<void> remove(QString id) override { return removeMany({std::move(id)}); }
    QCoro::Task<void> removeMany(QStringList ids) override
    {
        return m_admin && m_removes ? m_removes(std::move(ids)) : refusedTask(m_refusal);
    }

private:
    static Source sourceOf(Controller *controller, std::function<bool()> mayRead, const Keys &keys,
                           const std::function<void(Source &source)> &amend)
    {
        QPointer<Controller> guarded(controller);
        Source source;
        source.controller = controller;
        source.filterKeys = keys.filters;
        source.rowIds = [guarded] {
            QStringList ids;
            for (const Row &row : guarded->rows()) {
                ids.append(Controller::idOf(row));
            }
            return ids;
        };
        source.filterValue = [guarded](const QString &key) { return valueOf(guarded, key); };
        source.pageNum = [guarded] { return guarded->query().pageNum(); };
        source.pageSize = [guarded] { return guarded->query().size(); };
        source.state = [guarded] {
            return State{guarded->total(), guarded->isLoading(), guarded->error(), guarded->isBusy()};
        };
        source.load = [guarded, mayRead] {
            return mayRead() && guarded->mayLoad() ? guarded->load() : completedTask();
        };
        source.loadQuery = [guarded, mayRead, keys](StoredFilters filters, int page,
                                                    int pageSize) -> QCoro::Task<void> {
            if (!mayRead() || !guarded->mayLoad()) {
                return completedTask();
            }
            SystemAccessFilters next;
            for (const QString &key : keys.filters) {
                const std::optional<QString> pinned = keys.pinned ? keys.pinned(key) : std::nullopt;
                next.append({key, pinned ? *pinned : filters.value(key, valueOf(guarded, key))});
            }
            if (keys.range) {
                next.append(
                    {keys.range->first, filters.value(rangeBeginKey, valueOf(guarded, keys.range->first))});
                next.append(
                    {keys.range->second, filters.value(rangeEndKey, valueOf(guarded, keys.range->second))});
            }
            return guarded->apply(guarded->query().copyWith(page, pageSize, std::move(next)));
        };
        source.refusal = keys.refusal;
        if (keys.range) {
            source.rangeBegin = [guarded, key = keys.range->first] { return rangeValue(guarded, key); };
            source.rangeEnd = [guarded, key = keys.range->second] { return rangeValue(guarded, key); };
        }
        if (amend) {
            amend(source);
        }
        return source;
    }

    static QString valueOf(const QPointer<Controller> &controller, const QString &key)
    {
        return controller ? SystemAccessFilterMap::valueOf(controller->query().filters(), key) : QString();
    }
    static std::optional<QString> rangeValue(const QPointer<Controller> &controller, const QString &key)
    {
        const QString value = valueOf(controller, key);
        return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    }

    QPointer<Controller> m_admin;
    std::function<QCoro::Task<void>(QStringList ids)> m_removes;
    std::function<bool(const Row &row)> m_tickable;
    QString m_refusal;
};
