/*
 * Builds the smallest data set the labour route tests share, returned by value so that a test can
 * extend its own copy. The list page seed appends reports to it and the av tests add av reports
 * and a rule, so a change to these projects, codes or figures reaches their expectations too.
 */
#pragma once

#include "service/labor_report_routes.h"
#include "support/dict_rows.h"

// A small store of the labour routes: two projects (one not selectable), the four dictionaries and a
// stored report 42 with one line.
inline LaborReportRoutesSeed smallLaborReportSeed()
{
    using OrderedJson = nlohmann::ordered_json;
    LaborReportRoutesSeed seed;
    // The three projects differ in completeness: 1001 has client, principal and manager, 1002 just
    // number and name, and 1003 has no number and is marked as not selectable.
    seed.projects = {{{"projectId", 1001},
                      {"projectNo", "XM1001"},
                      {"projectName", "华东展厅"},
                      {"clientName", "上海浦江置业有限公司"},
                      {"clientPrincipal", "黄志明"},
                      {"projectManagerId", 3},
                      {"projectManagerName", "刘志军"},
                      {"establishDate", "2026-01-05 09:00:00"},
                      {"entryDate", "2026-01-06 08:00:00"},
                      {"exitDate", nullptr}},
                     {{"projectId", 1002}, {"projectNo", "XM1002"}, {"projectName", "西区仓库"}},
                     {{"projectId", 1003}, {"projectName", "已关闭展厅"}, {"selectable", false}}};
    // Entry order matters to callers that take the first or last option: the page tests pick the
    // last scene, team_report, and the last skill level, senior.
    seed.dictionaries["erp_report_scene_type"] =
        dictRows({{"worker_clock", "工人打卡"}, {"team_report", "班组报工"}});
    seed.dictionaries["erp_price_work_type"] = dictRows({{"welder", "焊工"}, {"fitter", "安装工"}});
    seed.dictionaries["erp_employment_type"] = dictRows({{"daily", "点工"}, {"contract", "包工"}});
    seed.dictionaries["erp_skill_level"] = dictRows({{"junior", "初级"}, {"senior", "高级"}});
    // The line's 2.50 overtime hours are 150 minutes; over a shift of 360 minutes that is 0.4167,
    // stored as 0.42. The explicit array call keeps the single line in a JSON array, since
    // nlohmann may read nested braces of string-headed pairs as an object.
    seed.reports = {
        laborReportWithFigures({{"reportId", 42},
                                {"billNo", "BG-42"},
                                {"projectId", 1001},
                                {"projectNo", "XM1001"},
                                {"projectNameSnapshot", "华东展厅"},
                                {"reportDate", "2026-12-02 00:00:00"},
                                {"sceneType", "team_report"},
                                {"remark", nullptr},
                                {"status", "submitted"},
                                {"approveStatus", "back"},
                                {"items", OrderedJson::array({{{"itemId", 71},
                                                               {"userName", "刘强"},
                                                               {"workType", "welder"},
                                                               {"employmentType", "daily"},
                                                               {"skillLevel", "senior"},
                                                               {"normalShiftCount", "3.00"},
                                                               {"normalUnitPrice", "150.00"},
                                                               {"overtimeHours", "2.50"},
                                                               {"overtimeShiftCount", 0.42},
                                                               {"overtimeUnitPrice", 150.0}}})}})};
    return seed;
}
