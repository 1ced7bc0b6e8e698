#pragma once

#include "features/cost_entries/types/desktop_cost_entry_type_api.h"

#include "support/fake_base_data_requests.h"

#include <QtCore/QList>

#include <memory>

// Test doubles, header-only because every test file builds into its own executable.

// Request functions for the cost entry type API whose replies the test hands over.
using CostEntryTypeFake = FakeBaseDataRequests;

inline ApiOperations fakeCostEntryTypeOperations(const std::shared_ptr<CostEntryTypeFake> &fake)
{
    return fakeBaseDataOperations(fake);
}

// {"code":200,"rows":[...],"total":total} with types of the given ids.
inline Json costTypePage(const QStringList &ids, qint64 total)
{
    Json rows = Json::array();
    for (const QString &id : ids) {
        rows.push_back({{"typeId", id.toStdString()},
                        {"typeName", "类型" + id.toStdString()},
                        {"entryType", "project_payment"},
                        {"status", "enabled"},
                        {"sortOrder", 1}});
    }
    return {{"code", 200}, {"msg", "ok"}, {"rows", rows}, {"total", total}};
}

inline Json costTypeDetail(const QString &id)
{
    return {{"code", 200},
            {"data",
             {{"typeId", id.toStdString()},
              {"typeName", "类型" + id.toStdString()},
              {"entryType", "admin_payment"},
              {"status", "disabled"},
              {"sortOrder", 2.5},
              {"remark", "备注"}}}};
}

inline Json costTypeOk()
{
    return {{"code", 200}, {"msg", "操作成功"}};
}
