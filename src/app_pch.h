// Precompiled for the layers above core: the headers nearly every file includes, widgets too.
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
#include <QtWidgets/QWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QBoxLayout>
#include <nlohmann/json.hpp>
#include "core/json.h"
#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <string>
#endif
