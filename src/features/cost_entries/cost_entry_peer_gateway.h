#pragma once

#include "features/cost_entries/cost_entry_peer_option.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>

// The peer companies an av cost can be settled through; only the av domain offers them.
class CostEntryPeerGateway
{
public:
    virtual ~CostEntryPeerGateway() = default;

    virtual QCoro::Task<QList<CostEntryPeerOption>> loadPeers() = 0;

protected:
    CostEntryPeerGateway() = default;
    CostEntryPeerGateway(const CostEntryPeerGateway &) = default;
    CostEntryPeerGateway &operator=(const CostEntryPeerGateway &) = default;
};
