#pragma once

#include "core/dict/dict_item.h"
#include "core/tenant/api_get_operation.h"

#include <QtCore/QList>

#include <memory>

// The service's dictionaries by type, loaded on first use. Concurrent callers of one type share one
// request; a failed type is asked again by the next caller. The entries are emptied whenever the
// signed-in identity changes (sign-out, another tenant or domain), so one tenant never sees
// another's labels.
class DictCache final
{
public:
    // A cache of its own (tests); the process uses instance().
    explicit DictCache(ApiGetOperation get = managementApiGet());
    ~DictCache();
    DictCache(const DictCache &) = delete;
    DictCache &operator=(const DictCache &) = delete;

    static DictCache &instance();

    // The entries of the type. Fails with ApiException (the server's message, or "获取字典失败: "
    // and the type) for a refused or empty reply, with a TypeError when the data is not a list; a
    // caller that waited behind a failed request receives an empty list instead.
    QCoro::Task<QList<DictItem>> get(QString type);

    void clear();

    // Opaque; shared with the requests it runs, so they outlive a cache that goes away.
    struct State;

private:
    void followIdentity();

    std::shared_ptr<State> m_state;
};
