#pragma once

#include "local_service.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// The projects one domain's routes answer from: explicit records first, then `generated` records
// made on demand by generatedProject (so 100,000 projects cost no memory until they are read).
struct ProjectRoutesSeed
{
    std::vector<nlohmann::ordered_json> projects;
    std::size_t generated = 0;
    // Ids of generated records that were deleted.
    std::set<std::string> deleted;
    // Whether a delete naming a record in approval or approved is refused, as the service does
    // (nothing is deleted then).
    bool refusesHeldRecords = false;
};

// Project number `index` (from 0) of a generated list: id firstId + index, establishment dates
// spread over 2026, amounts with and without fractions, both kinds of company when `av`.
nlohmann::ordered_json generatedProject(std::size_t index, bool av = false, long long firstId = 100000);
// The first `count` generated projects as explicit records.
std::vector<nlohmann::ordered_json> generateProjects(std::size_t count, bool av = false,
                                                     long long firstId = 100000);

// The factory ("/erp/project") and av ("/av/project") routes with their own records. The list
// filters by "projectName"/"clientName" (contains), the status codes (equal), "params[beginTime]"
// and "params[endTime]" (on "establishDate"), sorts by "orderByColumn"/"isAsc" and pages; the
// detail and the delete take ids in the path ("," between ids for a delete).
class ProjectRoutesState final
{
public:
    ProjectRoutesState(ProjectRoutesSeed factory, ProjectRoutesSeed av);

    template <typename Change>
    void change(bool av, Change change)
    {
        std::lock_guard lock(m_mutex);
        change(av ? m_av.seed : m_factory.seed);
        ++(av ? m_av : m_factory).version;
    }
    std::size_t count(bool av) const;
    // The stored records of the domain as they stand (generated ones not included).
    std::vector<nlohmann::ordered_json> projects(bool av) const;

    nlohmann::ordered_json list(bool av, const ServiceRequest &request);
    nlohmann::ordered_json detail(bool av, const std::string &id);
    nlohmann::ordered_json remove(bool av, const std::string &ids);

    struct Domain
    {
        ProjectRoutesSeed seed;
        unsigned long long version = 0;
        // Matching record positions per filter and sort, for paging through a large list cheaply.
        std::string cachedKey;
        unsigned long long cachedVersion = ~0ull;
        std::vector<std::size_t> cachedOrder;
    };

private:
    mutable std::mutex m_mutex;
    Domain m_factory;
    Domain m_av;
};

std::shared_ptr<ProjectRoutesState> installProjectRoutes(LocalService &service,
                                                         ProjectRoutesSeed factory = {},
                                                         ProjectRoutesSeed av = {},
                                                         const std::string &prefix = {});

// Project `index` (from 0) of a demo tenant as its list holds it: a generated project with id 1001 or
// 2001 on, named as the tenant's world names it (see SampleNames).
nlohmann::ordered_json demoProject(std::size_t index, bool av);
// A handful of projects for each demo tenant.
ProjectRoutesSeed demoFactoryProjects();
ProjectRoutesSeed demoAvProjects();
// The two status dictionaries the project list shows.
std::map<std::string, nlohmann::ordered_json> projectStatusDictionaries();
