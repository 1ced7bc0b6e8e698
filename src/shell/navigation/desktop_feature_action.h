#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

// The actions checked against a feature, in declaration order. No check depends on the order.
enum class DesktopFeatureAction
{
    list,
    detail,
    create,
    edit,
    delete_, // a keyword in C++
    export_, // a keyword in C++
    audit,
    pay,
    submit,
    leave,
    enter,
    restrict,
    resetPassword,
    importData,
    unlock,
    upload,
    download,
    ActionCount
};

// In which business domain a feature exists.
enum class DesktopFeatureDomainPolicy
{
    shared,
    factoryOnly,
    avOnly
};

// How the access rules of an entry were established; carried, never read by a check.
enum class DesktopFeatureAccessEvidence
{
    confirmed
};

QList<DesktopFeatureAction> allDesktopFeatureActions();
// The action's name as the vocabulary spells it ("delete", "export", "resetPassword" …).
QString desktopFeatureActionName(DesktopFeatureAction action);
