#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// One person of a demo tenant: the same id, account, name and department wherever a module names
// them (the user list, the approvals' applicants and pickers, the profile, the selectors).
struct DemoPerson
{
    long long userId = 0;
    std::string userName;
    std::string nickName;
    long long deptId = 0;
    std::vector<long long> roleIds;
    std::string phone;
    // "0" enabled, "1" disabled.
    std::string status = "0";
    std::string createTime = "2026-01-05 09:00:00";
    std::string email;
};

struct DemoDepartment
{
    long long id = 0;
    std::string name;
    // 0 for the company itself.
    long long parentId = 0;
    bool disabled = false;
};

// The company, departments and people of one demo tenant.
struct DemoTenantPeople
{
    std::string tenantId;
    std::string company;
    // The company first, each department after its parent.
    std::vector<DemoDepartment> departments;
    // The signed-in account's user first.
    std::vector<DemoPerson> people;

    const DemoPerson &signedIn() const { return people.front(); }
    // The person of that name; throws when the tenant has none, so a seed cannot name a stranger.
    const DemoPerson &named(const std::string &nickName) const;
    // The department's name; empty for an unknown id.
    std::string departmentName(long long deptId) const;
    // The departments as the tree routes answer them: [{"id","label","children"}] from the company.
    nlohmann::ordered_json departmentTree() const;
    // A person as the user look-ups answer one ({"userId","tenantId","deptId","userName","nickName",
    // "deptName","phonenumber","status","createTime"}).
    nlohmann::ordered_json userRow(const DemoPerson &person) const;
    std::vector<nlohmann::ordered_json> userRows() const;
};

// The factory (`demo`) or the av (`demo-av`) tenant's people.
const DemoTenantPeople &demoPeople(bool av);
