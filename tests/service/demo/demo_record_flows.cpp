#include "demo_people.h"
#include "demo_routes.h"

#include "service/route_fields.h"
#include "service/workflow_routes.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using OrderedJson = nlohmann::ordered_json;

bool recordInApproval(const std::string &status)
{
    return status == "approving" || status == "pending";
}

bool recordReturned(const std::string &status)
{
    return status == "rejected" || status == "returned";
}

const DemoPerson *tenantPersonNamed(const DemoTenantPeople &people, const std::string &nickName)
{
    const auto found =
        std::find_if(people.people.begin(), people.people.end(),
                     [&nickName](const DemoPerson &person) { return person.nickName == nickName; });
    return found == people.people.end() ? nullptr : &*found;
}

// Who approves at a node whose approver applied himself: nobody approves his own application, so the
// first of the tenant's approvers who did not.
std::string approverBesides(bool av, const std::string &applicant)
{
    const std::vector<std::string> approvers = av ? std::vector<std::string>{"黄涛", "吴静", "周敏"}
                                                  : std::vector<std::string>{"李娜", "陈杰", "王芳"};
    const auto other = std::find_if(approvers.begin(), approvers.end(),
                                    [&applicant](const std::string &name) { return name != applicant; });
    return *other;
}

// The flow of a record as the service started it when its applicant submitted it: applied by the
// person the record names, at the record's creation; someone else approves. Where the user meets it
// follows from who applied and who approves: the user's own among 我发起的, one waiting for the user
// among 我的待办, anyone else's only in the record's history. None when the record names no person of
// the tenant.
std::optional<WorkflowFlow> flowOfRecord(bool av, WorkflowSeed &approvals,
                                         const DemoShared::ApprovalKind &kind, const OrderedJson &record)
{
    const DemoTenantPeople &people = demoPeople(av);
    const DemoPerson *applicant =
        tenantPersonNamed(people, RouteFields::fieldText(record, kind.applicantKey.c_str()));
    if (applicant == nullptr) {
        return std::nullopt;
    }
    const bool back = recordReturned(RouteFields::fieldText(record, "approveStatus"));
    WorkflowFlow flow = kind.flowOf(av, record);
    flow.businessId = RouteFields::fieldText(record, kind.idKey.c_str());
    flow.instanceId = std::to_string(approvals.nextId++);
    flow.taskId = std::to_string(approvals.nextId++);
    flow.applicantId = std::to_string(applicant->userId);
    flow.applicantName = applicant->nickName;
    const std::string created = RouteFields::fieldText(record, "createTime");
    if (!created.empty()) {
        flow.createTime = created;
    }
    if (flow.approverName == applicant->nickName) {
        flow.approverName = approverBesides(av, applicant->nickName);
    }
    flow.wait = false;
    flow.done = false;
    flow.copy = false;
    flow.mine.clear();
    flow.othersStatus.clear();
    const std::string &me = people.signedIn().nickName;
    if (applicant->nickName == me) {
        flow.mine = back ? "back" : "waiting";
    } else if (!back && flow.approverName == me) {
        flow.wait = true;
    } else {
        flow.othersStatus = back ? "back" : "waiting";
    }
    if (!flow.card.is_null()) {
        flow.card["initiatorName"] = flow.applicantName;
        flow.card["startTime"] = flow.createTime;
    }
    return flow;
}

// The kind and stored record a flow of the approvals is about; none when no module keeps it.
std::optional<std::pair<const DemoShared::ApprovalKind *, OrderedJson>>
recordOfRow(const DemoShared &shared, bool av, const OrderedJson &row)
{
    const auto kind = shared.approvalKinds.find(RouteFields::fieldText(row, "businessKey"));
    if (kind == shared.approvalKinds.end() || !kind->second.records) {
        return std::nullopt;
    }
    const std::string id = RouteFields::fieldText(row, "businessId");
    for (const OrderedJson &record : kind->second.records(av)) {
        if (RouteFields::hasTrimmedId(record, kind->second.idKey.c_str(), id)) {
            return std::pair{&kind->second, record};
        }
    }
    return std::nullopt;
}

// A task waiting for the user that the user applied for himself is told anew as its record's
// applicant's, still waiting for the user: nobody approves his own application.
void handOverOwnTasks(const DemoShared &shared, bool av, WorkflowSeed &approvals)
{
    const std::string &me = demoPeople(av).signedIn().nickName;
    std::vector<OrderedJson> own;
    std::copy_if(approvals.wait.begin(), approvals.wait.end(), std::back_inserter(own),
                 [&me](const OrderedJson &row) { return RouteFields::fieldText(row, "createByName") == me; });
    for (const OrderedJson &row : own) {
        const auto found = recordOfRow(shared, av, row);
        if (!found) {
            continue;
        }
        std::optional<WorkflowFlow> flow = flowOfRecord(av, approvals, *found->first, found->second);
        if (!flow || flow->applicantName == me) {
            continue;
        }
        flow->instanceId = RouteFields::fieldText(row, "instanceId");
        flow->taskId = RouteFields::fieldText(row, "taskId");
        flow->createTime = RouteFields::fieldText(row, "createTime");
        if (!flow->card.is_null()) {
            flow->card["startTime"] = flow->createTime;
        }
        flow->approverName = me;
        flow->othersStatus.clear();
        flow->wait = true;
        retellWorkflowFlow(approvals, *flow);
    }
}

// Every record the demo starts with in approval or returned, of any applicant and kind, went through
// the flow its submission started (before, the records of other people had no history, and their
// details showed an empty 审批记录).
void addFlowsOfHeldRecords(const DemoShared &shared, bool av, WorkflowSeed &approvals)
{
    for (const auto &[key, kind] : shared.approvalKinds) {
        if (!kind.records || !kind.flowOf) {
            continue;
        }
        for (const OrderedJson &record : kind.records(av)) {
            const std::string status = RouteFields::fieldText(record, "approveStatus");
            const std::string id = RouteFields::fieldText(record, kind.idKey.c_str());
            if ((!recordInApproval(status) && !recordReturned(status)) || id.empty() ||
                approvals.histories.count(id) > 0) {
                continue;
            }
            if (const std::optional<WorkflowFlow> flow = flowOfRecord(av, approvals, kind, record)) {
                addWorkflowFlow(approvals, *flow);
            }
        }
    }
}

// Runs with the approvals, after the modules that keep the records added their own flows (a module
// of the features stages pushed its seeded flows before this one).
const DemoRouteRegistration recordFlowsRegistration(
    "record_flows",
    [](DemoContext &context) {
        const std::weak_ptr<const DemoShared> world = context.shared;
        context.shared->seededFlows.push_back([world](bool av, WorkflowSeed &approvals) {
            if (const std::shared_ptr<const DemoShared> shared = world.lock()) {
                handOverOwnTasks(*shared, av, approvals);
                addFlowsOfHeldRecords(*shared, av, approvals);
            }
        });
    },
    DemoRouteStage::Workflow);

} // namespace
