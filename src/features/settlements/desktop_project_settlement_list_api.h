#pragma once

#include "core/list/paged_list.h"
#include "features/settlements/desktop_project_settlement_list_query.h"
#include "features/settlements/desktop_project_settlement_list_record.h"

// The settlement list's reads and deletes over "/erp/project/settlement": the factory routes through
// the management client, or the av adapter's mapped operations. Ids go as one encoded path segment.
class DesktopProjectSettlementListApi final : public PagedListApi<DesktopProjectSettlementListTraits>
{
public:
    using PagedListApi::PagedListApi;
};

extern template class PagedListApi<DesktopProjectSettlementListTraits>;
