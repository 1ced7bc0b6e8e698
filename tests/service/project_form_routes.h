#pragma once

#include "local_service.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// What the project form routes hold.
struct ProjectFormSeed
{
    using OrderedJson = nlohmann::ordered_json;

    // Factory invoice profiles offered as clients (all of them; the route pages by "pageSize").
    std::vector<OrderedJson> invoiceProfiles;
    // Stored factory projects by id, and av projects by id.
    std::map<std::string, OrderedJson> erpProjects;
    std::map<std::string, OrderedJson> avProjects;
    // av company options of the customer and the peer branch.
    std::vector<OrderedJson> avCustomers;
    std::vector<OrderedJson> avPeers;
    // The signed-in user's profile.
    OrderedJson profileUser = {
        {"userId", 1}, {"userName", "admin"}, {"nickName", "管理员"}, {"deptName", "总部"}};
    // The users and departments of the user picker.
    std::vector<OrderedJson> users;
    OrderedJson departments = OrderedJson::array();
    // av save: the stored record is replaced by the saved body unless this is set.
    bool avSaveKeepsStoredRecord = false;
    long long nextId = 9001;

    static ProjectFormSeed standard();
};

// The routes' state and every write they received; changeable while the service runs.
class ProjectFormRoutesState final
{
public:
    using OrderedJson = nlohmann::ordered_json;

    explicit ProjectFormRoutesState(ProjectFormSeed seed);

    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }
    ProjectFormSeed seed() const;
    // The bodies of POST "/erp/project", PUT "/erp/project" and the av saves, oldest first.
    std::vector<OrderedJson> created() const;
    std::vector<OrderedJson> updated() const;
    std::vector<OrderedJson> avCreated() const;
    std::vector<OrderedJson> avUpdated() const;

    ServiceReply invoiceProfiles(const ServiceRequest &request) const;
    ServiceReply erpProject(const std::string &id) const;
    ServiceReply createErp(const ServiceRequest &request);
    ServiceReply updateErp(const ServiceRequest &request);
    ServiceReply profile() const;
    ServiceReply users(const ServiceRequest &request) const;
    ServiceReply departments() const;
    ServiceReply avOptions(bool peer) const;
    ServiceReply avProject(const std::string &id) const;
    ServiceReply avSave(const ServiceRequest &request, bool put);

private:
    mutable std::mutex m_mutex;
    ProjectFormSeed m_seed;
    std::vector<OrderedJson> m_created;
    std::vector<OrderedJson> m_updated;
    std::vector<OrderedJson> m_avCreated;
    std::vector<OrderedJson> m_avUpdated;
};

// Installs the factory project form routes ("/erp/project" create, update and read, the client
// options), the own profile, the user picker's routes and the av project form routes.
std::shared_ptr<ProjectFormRoutesState>
installProjectFormRoutes(LocalService &service, ProjectFormSeed seed = ProjectFormSeed::standard());
