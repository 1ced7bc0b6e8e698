#pragma once

#include "core/json.h"

#include <QtCore/QString>

#include <optional>

// The tenant's worker-app opening settings: whether the app is open, whether an entry needs an
// audit, whether clocking in asks for a project, a status and a remark. The factory name is the
// tenant's and is only shown.
struct DesktopWorkerFactoryConfig
{
    QString factoryName;
    bool enabled = false;
    bool requireAudit = true;
    bool requireProject = true;
    // "0" normal, "1" disabled.
    QString status = QStringLiteral("0");
    QString remark;

    // "enabled" holds only for JSON true, the two requirements fail only for JSON false; the texts
    // are the values' text forms (the number 1 gives "1"), null or absent giving their defaults.
    static DesktopWorkerFactoryConfig fromJson(const Json &map);
    // The six keys in field order, the booleans as JSON booleans.
    Json toJson() const;
    // The first failed rule's message: a blank factory name, a status other than "0" and "1", a
    // remark over 255 UTF-16 units.
    std::optional<QString> validate() const;

    friend bool operator==(const DesktopWorkerFactoryConfig &, const DesktopWorkerFactoryConfig &) = default;
};
