#pragma once

#include "core/list/desktop_list_paging.h"
#include "core/net/api_operations.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <utility>

// The data access of a base-data subject that only reads and writes through its own API object: each
// call forwarded as it is. A subject's repository derives from it and names its API; a subject whose
// saves send a form of their own names it too, and one with calls besides these forwards them
// through api().
template <typename Api, typename Record, typename Query, typename Form = Record>
class DesktopBaseDataRepository
{
public:
    // Without operations, those of the management realm's client.
    explicit DesktopBaseDataRepository(ApiOperations operations = ApiOperations::management())
        : m_api(std::move(operations))
    {}
    // Over an API built elsewhere (bound to a scope and rights, say).
    explicit DesktopBaseDataRepository(Api api)
        : m_api(std::move(api))
    {}

    QCoro::Task<DesktopListPaging::Page<Record>> list(Query query) const
    {
        return m_api.list(std::move(query));
    }
    QCoro::Task<Record> detail(QString id) const { return m_api.detail(std::move(id)); }
    QCoro::Task<void> create(Form form) const { return m_api.create(std::move(form)); }
    QCoro::Task<void> update(Form form) const { return m_api.update(std::move(form)); }
    QCoro::Task<void> remove(QString id) const { return m_api.remove(std::move(id)); }
    QCoro::Task<void> removeMany(QStringList ids) const { return m_api.removeMany(std::move(ids)); }

protected:
    const Api &api() const { return m_api; }

private:
    Api m_api;
};
