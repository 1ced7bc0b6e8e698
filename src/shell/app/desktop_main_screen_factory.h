#pragma once

#include "core/session/management_domain_scope.h"

#include <QCoro/QCoroTask>

#include <functional>

class DesktopNotificationService;
class DesktopRouter;
class QWidget;

// What the application root hands the main screen of one scope.
struct DesktopMainScreenArguments
{
    DesktopRouter *router = nullptr;
    std::function<QCoro::Task<void>()> signOut;
    DesktopNotificationService *notifications = nullptr;
    ManagementDomainScope scope;
};

// Makes the main screen for a scope; the root owns and deletes what it returns.
using DesktopMainScreenFactory = std::function<QWidget *(const DesktopMainScreenArguments &arguments)>;

// The shell page of the scope.
DesktopMainScreenFactory defaultDesktopMainScreenFactory();
