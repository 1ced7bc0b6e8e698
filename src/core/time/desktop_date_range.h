#pragma once

#include <QtCore/QDate>

// A pair of local days, both included; the pickers always give start not after end.
struct DesktopDateRange
{
    QDate start;
    QDate end;

    bool operator==(const DesktopDateRange &other) const = default;
};
