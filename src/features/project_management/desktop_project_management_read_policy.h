#pragma once

#include <QtCore/QString>

// How the project-management lists of one business domain read their records. One constant per
// domain; pages tell the domains apart by the constant's identity.
struct DesktopProjectManagementReadPolicy
{
    // A project's counterparty is either a customer or a peer company (the av domain).
    bool partyKinds = false;
    // The cost entry list shows its summary line.
    bool costEntrySummary = true;
    // The approval status code the approval filter sends for "审批中".
    QString approvingStatusCode;
    QString costEntrySummaryTitle;
    QString costEntrySummaryFailureText;

    static const DesktopProjectManagementReadPolicy &factory();
    static const DesktopProjectManagementReadPolicy &av();
    // The av policy for an av shell's reads, the factory one otherwise.
    static const DesktopProjectManagementReadPolicy &of(bool av)
    {
        return av ? DesktopProjectManagementReadPolicy::av() : factory();
    }
};
