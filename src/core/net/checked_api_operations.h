#pragma once

#include "core/net/api_operations.h"

#include <QtCore/QString>

#include <functional>

// The rights an administration API asks at the moment of each request: whether reading is still
// allowed (the shell is current and the feature can be entered) and whether each kind of write is.
// A missing check answers no.
struct ApiOperationChecks
{
    std::function<bool()> canRead;
    std::function<bool()> canCreate;
    std::function<bool()> canEdit;
    std::function<bool()> canDelete;
    // The refusal of a write whose own right is missing while reading still holds; empty: the changed
    // text, as for every other refusal.
    QString deniedText = {};
};

// The operations with the rights asked around each request: the read check and then the action's
// own before anything is sent (a read's action is the read check itself; post and rawPost ask
// canCreate, put and rawPut canEdit, del canDelete), and the read check again after every read, so
// an answer that comes after the session or a right changed is refused although the service answered.
// Each refusal is a StateError with `changedText` (a missing write right with the checks' `deniedText`
// where they give one). Writes are not checked after they were sent.
ApiOperations checkedApiOperations(ApiOperations operations, ApiOperationChecks checks, QString changedText);
