// Precompiled for the core layer: no widgets or GUI, so a widget include in core does not build.
#pragma once
#ifdef __cplusplus
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QList>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <nlohmann/json.hpp>
#include "core/json.h"
#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <string>
#endif
