#pragma once

#include "core/api_response.h"

#include <QCoro/QCoroTask>

#include <functional>

// The GET an API object is given: a path in, the unwrapped envelope out. The default reads
// the management realm's client at the moment of each call.
using ApiGetOperation = std::function<QCoro::Task<ApiResponse>(QString path)>;

ApiGetOperation managementApiGet();
