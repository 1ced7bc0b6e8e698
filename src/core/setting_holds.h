#pragma once

#include <functional>

// A yes-or-no setting read when it is asked (a tenant's capability, for one): its answer; false when
// none is given or it throws, so that an unreadable setting keeps the stricter form.
inline bool settingHolds(const std::function<bool()> &setting)
{
    try {
        return setting && setting();
    } catch (...) {
        return false;
    }
}
