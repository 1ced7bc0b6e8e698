#pragma once

#include <QtTest/QtTest>

// The seeded settlement of each tenant that waits for the demo user's approval, and its task: the
// rows of a flow test that approves it.
inline void addWaitingSettlementRows()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("settlementId");
    QTest::addColumn<QString>("taskId");
    QTest::newRow("factory") << false << "7314"
                             << "1861100000000007314";
    QTest::newRow("av") << true << "8623"
                        << "286110000008623";
}
