#pragma once

#include "core/state/app_load_state.h"
#include "features/workers/worker_management_page.h"

#include <QtCore/QString>

#include <optional>

// What the desktop worker controllers read alike of a list's page state.

template <typename Row>
bool desktopWorkerListHasError(const AppLoadState<WorkerManagementPage<Row>> &state)
{
    return state.status == AppLoadStatus::error;
}

template <typename Row>
std::optional<QString> desktopWorkerListErrorMessage(const AppLoadState<WorkerManagementPage<Row>> &state)
{
    return state.error ? std::optional<QString>(state.error->message) : std::nullopt;
}

// 0 before a page was read.
template <typename Row>
qint64 desktopWorkerListTotal(const AppLoadState<WorkerManagementPage<Row>> &state)
{
    return state.data ? state.data->total : 0;
}
