/*
 * Builds the two fixed tenants of the demo and answers look-ups over them, partly as JSON. Each
 * tenant is filled once by its own builder, kept for the life of the program behind demoPeople and
 * handed out by const reference, so callers share one unchanging copy. People point to their
 * department by id and departments to their parent by id; names, rows and the tree are worked out
 * from those ids on each call.
 */
#include "demo_people.h"

#include "service/sample_names.h"

#include <stdexcept>

namespace {

using OrderedJson = nlohmann::ordered_json;

// The project managers the demo projects name (ids 101 to 107, as the demo projects have them), in
// the site team.
void addProjectManagers(DemoTenantPeople &tenant, long long siteTeam, bool av)
{
    // Ids and account names count from the same zero-based index: index 2 gives id 103 and
    // manager3, and asks for the sample name at 2.
    for (int index = 0; index < 7; ++index) {
        DemoPerson manager;
        manager.userId = 101 + index;
        manager.userName = "manager" + std::to_string(index + 1);
        manager.nickName = SampleNames::managerName(av, static_cast<std::size_t>(index));
        manager.deptId = siteTeam;
        manager.roleIds = {2};
        // Ten digits plus one make an eleven-digit number, which holds while index + 1 stays a
        // single digit.
        manager.phone = "1380000010" + std::to_string(index + 1);
        manager.createTime = "2026-01-01 00:00:00";
        tenant.people.push_back(std::move(manager));
    }
}

// The factory tenant: the approvals' applicants and approvers (ids 1 to 5, as the workflow sample
// names them), a disabled site worker and the project managers.
DemoTenantPeople factoryPeople()
{
    DemoTenantPeople tenant;
    tenant.tenantId = "000001";
    tenant.company = "演示制造有限公司";
    const long long hq = 30000;
    // Ids are offsets from hq, so the people below name a department by the same expression. The
    // company has to stay first, since the tree starts from the front entry.
    tenant.departments = {{hq, tenant.company, 0}, {hq + 1, "工程部", hq}, {hq + 3, "浦东项目部", hq + 1},
                          {hq + 2, "财务部", hq},  {hq + 5, "仓储部", hq}, {hq + 4, "已撤销部门", hq, true}};
    // The values follow the field order of DemoPerson, so a field added in the middle of that
    // struct would shift the rows here.
    tenant.people = {
        {1,
         "demo",
         "演示管理员",
         hq + 1,
         {1},
         "13800000000",
         "0",
         "2026-01-05 09:00:00",
         "demo@corvane.example"},
        {2, "zhangwei", "张伟", hq + 1, {2}, "13900001001", "0", "2026-02-10 10:30:00", ""},
        {3, "lina", "李娜", hq + 2, {3}, "13700002002", "0", "2026-03-18 15:05:00", "lina@example.com"},
        {4, "wangfang", "王芳", hq + 2, {3}, "13800000004", "0", "2026-03-20 09:15:00", ""},
        {5, "chenjie", "陈杰", hq + 5, {2, 4}, "", "0", "2026-06-21 11:12:00", ""},
        {6, "wangqiang", "王强", hq + 3, {2}, "13600003003", "1", "2026-04-01 08:45:00", ""}};
    // Appended after the people above, so that the signed-in user stays at the front, where
    // signedIn() looks.
    addProjectManagers(tenant, hq + 3, false);
    return tenant;
}

// The av tenant: its approvals' applicants and approvers (ids 12 to 14), a disabled site worker and
// the project managers.
DemoTenantPeople avPeople()
{
    DemoTenantPeople tenant;
    tenant.tenantId = "000002";
    tenant.company = "演示安装工程有限公司";
    const long long hq = 40000;
    tenant.departments = {{hq, tenant.company, 0}, {hq + 1, "工程部", hq}, {hq + 3, "南山项目部", hq + 1},
                          {hq + 2, "财务部", hq},  {hq + 5, "商务部", hq}, {hq + 4, "已撤销部门", hq, true}};
    // User ids are unique within one tenant only: 1 and 101 to 107 occur in both.
    tenant.people = {{1,
                      "demo-av",
                      "演示管理员",
                      hq + 1,
                      {1},
                      "13800000000",
                      "0",
                      "2026-01-05 09:00:00",
                      "demo-av@corvane.example"},
                     {12, "zhoumin", "周敏", hq + 1, {2}, "13900001012", "0", "2026-02-10 10:30:00", ""},
                     {13,
                      "huangtao",
                      "黄涛",
                      hq + 2,
                      {3},
                      "13700002013",
                      "0",
                      "2026-03-18 15:05:00",
                      "huangtao@example.com"},
                     {14, "wujing", "吴静", hq + 5, {2, 4}, "", "0", "2026-06-21 11:12:00", ""},
                     {15, "zhaomin", "赵敏", hq + 3, {2}, "13600003015", "1", "2026-04-01 08:45:00", ""}};
    addProjectManagers(tenant, hq + 3, true);
    return tenant;
}

// Makes the node of one department and calls itself for each direct child. Siblings keep the order
// of the flat list: in the factory, hq gets hq + 1, hq + 2, hq + 5 and hq + 4, while hq + 3 lands
// under hq + 1. The parent ids must form no loop, or the recursion would not end.
OrderedJson treeUnder(const DemoTenantPeople &tenant, const DemoDepartment &department)
{
    OrderedJson node = {{"id", department.id}, {"label", department.name}};
    OrderedJson children = OrderedJson::array();
    for (const DemoDepartment &child : tenant.departments) {
        // The second test keeps a department that names itself as parent from recursing into
        // itself.
        if (child.parentId == department.id && child.id != department.id) {
            children.push_back(treeUnder(tenant, child));
        }
    }
    // A leaf carries no "children" key at all rather than an empty array; "disabled" likewise
    // appears only when true.
    if (!children.empty()) {
        node["children"] = std::move(children);
    }
    if (department.disabled) {
        node["disabled"] = true;
    }
    return node;
}

} // namespace

// Returns the first match by exact name, as a reference into the people list that lasts as long as
// that list is unchanged.
const DemoPerson &DemoTenantPeople::named(const std::string &nickName) const
{
    for (const DemoPerson &person : people) {
        if (person.nickName == nickName) {
            return person;
        }
    }
    throw std::logic_error("the demo tenant has nobody named " + nickName);
}

std::string DemoTenantPeople::departmentName(long long deptId) const
{
    for (const DemoDepartment &department : departments) {
        if (department.id == deptId) {
            return department.name;
        }
    }
    return {};
}

OrderedJson DemoTenantPeople::departmentTree() const
{
    // Needs at least one department. One whose chain of parents does not lead to the company is
    // left out of the tree.
    return OrderedJson::array({treeUnder(*this, departments.front())});
}

OrderedJson DemoTenantPeople::userRow(const DemoPerson &person) const
{
    // The ordered JSON type keeps the keys in this order. Role ids and email are not part of a
    // row.
    return {{"userId", person.userId},        {"tenantId", tenantId},
            {"deptId", person.deptId},        {"userName", person.userName},
            {"nickName", person.nickName},    {"deptName", departmentName(person.deptId)},
            {"phonenumber", person.phone},    {"status", person.status},
            {"createTime", person.createTime}};
}

std::vector<OrderedJson> DemoTenantPeople::userRows() const
{
    std::vector<OrderedJson> rows;
    for (const DemoPerson &person : people) {
        rows.push_back(userRow(person));
    }
    return rows;
}

const DemoTenantPeople &demoPeople(bool av)
{
    // Both tenants are built on the first call, whichever is asked for; the language makes that
    // initialisation safe across threads.
    static const DemoTenantPeople factory = factoryPeople();
    static const DemoTenantPeople avTenant = avPeople();
    return av ? avTenant : factory;
}
