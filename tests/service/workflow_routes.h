#pragma once

#include "local_service.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What the workflow routes answer from. Values are JSON as it is sent, so a test can seed any shape
// (a "code" given as text, a "data" that is no object) besides the ordinary ones.
struct WorkflowSeed
{
    // The rows of the four task lists, newest first, each sent as it is: "wait" (pageByTaskWait),
    // "done" (pageByTaskFinish), "copy" (pageByTaskCopy) and "mine" (pageByCurrent, one row per own
    // flow instance, "id" being the instance id; each session is answered the rows whose "createBy" is
    // its user's, `userId` for a session that names none). The lists keep the rows whose "nodeName" and
    // "flowName" contain the query's, whose "createTime" lies within "params[beginTime]" and
    // "params[endTime]", whose "createBy" is one of the "createByIds[]", and that mention the
    // "keyword" in "businessId", "flowName", "nodeName", "createByName" or the card's title or values.
    std::vector<nlohmann::ordered_json> wait;
    std::vector<nlohmann::ordered_json> done;
    std::vector<nlohmann::ordered_json> copy;
    std::vector<nlohmann::ordered_json> mine;
    // "/mobile/task/detail/<taskId>": the "data" of each task; an unknown id answers code 500.
    std::map<std::string, nlohmann::ordered_json> taskDetails;
    // "/workflow/instance/flowHisTaskList/<businessId>": the "data" ({"instanceId", "list": [nodes]})
    // of each business record; an unknown id answers an empty list.
    std::map<std::string, nlohmann::ordered_json> histories;
    // "/workflow/task/getTask/<taskId>": the "data" of each task ({"copyList": [{userId, nickName}]});
    // a task without an entry answers an empty copy list when it is known elsewhere, else code 500.
    std::map<std::string, nlohmann::ordered_json> taskCopies;
    // "/workflow/comment/list/<businessId>": the "data" (normally a list) of each business record.
    std::map<std::string, nlohmann::ordered_json> comments;
    // "/system/user/list": the users whose "userName" or "nickName" contains the query's
    // "userName" or "nickName", paged by "pageNum"/"pageSize".
    std::vector<nlohmann::ordered_json> users;
    enum class UserListShape
    {
        // {"code","msg","rows","total"}
        Rows,
        // {"code","msg","data":[users]}
        DataList,
        // {"code","msg","data":{"rows","total"}}
        DataRows,
    };
    UserListShape userListShape = UserListShape::Rows;
    // "/resource/oss/listByIds/<ids>": the files, found by "ossId".
    std::vector<nlohmann::ordered_json> ossFiles;
    // The business records of the approval details: the "data" by path, e.g.
    // "/erp/project/payment/5101" or "/av/admin/payment/7001"; an unknown path answers code 500.
    std::map<std::string, nlohmann::ordered_json> records;
    // Whole bodies sent instead of a route's own answer, by method and path after the prefix, e.g.
    // "GET /mobile/task/detail/42" or "POST /workflow/task/completeTask".
    std::map<std::string, nlohmann::ordered_json> replies;
    // Who acts: the approver of completed and returned tasks, the author of new comments. A task
    // that a resubmit sends to this user's name joins "wait".
    std::string userId = "1";
    std::string userName = "演示管理员";
    // The time written on changes.
    std::string now = "2026-12-10 10:00:00";
    // Ids of new tasks, history nodes and comments count up from here.
    long long nextId = 1900000000000000001;
    // When set, told before a flow ends or starts again as the user acts on it, with the task row
    // ("wait"), the own application ("mine") or the resubmit task's detail: "approved" when the last
    // waiting node passes, "returned" when the task is sent back, "cancelled" when the applicant
    // withdraws it, "resubmitted" when the applicant sends a returned one again, so that whoever keeps
    // the business record settles it. A text it gives refuses the action with that text, changing
    // nothing.
    std::function<std::optional<std::string>(const nlohmann::ordered_json &row,
                                             const std::string &approveStatus)>
        settle;
    // The approval card of a flow's record as the record stands now (given the flow's row or task
    // detail); null when it has none. A resubmitted flow's rows and details take it, so that they tell
    // what was sent again.
    std::function<nlohmann::ordered_json(const nlohmann::ordered_json &row)> cardOf;
};

// The workflow engine's lists, task details, histories, copy lists and comments, the user and
// object-storage look-ups of the approval screens, and the business records they show.
//
// The actions change the seed as the engine would:
// - "completeTask" of a task of "wait" moves it to the front of "done" (flowTaskStatus "pass"),
//   passes its history node and empties its detail's "actions"; with no waiting node left the own
//   application of that business ("mine", same "businessId") turns "finish".
// - "completeTask" of a resubmit task (detail "resubmitTask" true) passes the applicant's node, opens
//   a new waiting node (with its own task detail) at the node that returned the flow, and sets the own
//   application back to "waiting".
// - "backProcess" of a task of "wait" moves it to "done" (flowTaskStatus "back"), returns its node,
//   skips the other waiting nodes (flowStatus "skip") and drops their tasks, adds one waiting node
//   "申请人" whose task detail has "resubmitTask" true, and sets the own application to "back".
// - "urgeTask" accepts task ids that are waiting nodes of a history or tasks of "wait".
// - "cancelProcessApply" turns a waiting own application into "cancel", closes its waiting nodes as
//   skipped (flowStatus "skip", the withdrawal's message) and drops its tasks from "wait";
//   "deleteByInstanceIds/<ids>" removes own applications (by "id" or "instanceId") with their history.
// - "comment" appends a comment by the acting user; "comment/revoke/<id>" marks it revoked.
// A node acted on carries the moment ("updateTime") and how long it ran since the flow reached it
// ("runDuration", workflowRunDuration); the applicant's steps have the node code "apply".
// Failures answer {"code":500,"msg":…}. Every member locks; handlers run on the service's threads.
class WorkflowRoutesState final
{
public:
    explicit WorkflowRoutesState(WorkflowSeed seed = {});

    WorkflowSeed seed() const;
    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }
    // The rows of one list ("wait", "done", "copy", "mine") as they stand; empty for another key.
    std::vector<nlohmann::ordered_json> rows(const std::string &tab) const;
    // The rows of the list that are the request's session user's (workflowSessionRows).
    std::vector<nlohmann::ordered_json> rows(const std::string &tab, const ServiceRequest &request) const;

    // The answer of any workflow route, given the request path after the prefix; public so a test
    // can call it around its own checks.
    ServiceReply answer(const ServiceRequest &request, const std::string &path);

private:
    mutable std::mutex m_mutex;
    WorkflowSeed m_seed;
};

// The rows of a list ("wait", "done", "copy", "mine") that the request's session answers: for the
// seed's own user (a session that names none) every row but the own applications of others; for
// another user the tasks assigned to that user ("assigneeNames" naming the user), the ones that user
// finished ("approveName"), no copies, and the flows that user started ("createBy").
std::vector<nlohmann::ordered_json> workflowSessionRows(const WorkflowSeed &seed, const std::string &tab,
                                                        const ServiceRequest &request);

// The routes, as (method, path pattern) pairs without the prefix.
const std::vector<std::pair<std::string, std::string>> &workflowRoutePatterns();

// Installs the routes of workflowRoutePatterns at the given prefix (e.g. "/prod-api"), answered
// from a new state. The business record routes are "/erp/…" and "/av/…" + "finance/batch-payment/",
// "admin/payment/", "purchase/inventory/", "finance/invoice/", "production/material-issue/",
// "production/report/", "project/cost-entry/", "project/payment/", "project/settlement/",
// "reimbursement/", and "/erp/finance/query/receivable/receipt-mark/"; the project records themselves
// ("/erp/project/<id>", "/av/project/<id>") are the project routes'. The object-storage look-up
// is "/resource/oss/listByIds/*" as the file routes have it: whichever is installed last answers.
std::shared_ptr<WorkflowRoutesState> installWorkflowRoutes(LocalService &service,
                                                           const std::string &prefix = {});
std::shared_ptr<WorkflowRoutesState> installWorkflowRoutes(LocalService &service, WorkflowSeed seed,
                                                           const std::string &prefix = {});

// The same routes, answered by the state the picker gives for each request (one per signed-in
// account); a request it gives none for is answered code 500.
using WorkflowStatePicker =
    std::function<std::shared_ptr<WorkflowRoutesState>(const ServiceRequest &request)>;
// Record kinds in `skippedRecordKinds` ("project/cost-entry/") are left to the routes that own them.
void installWorkflowRoutesPerRequest(LocalService &service, WorkflowStatePicker picker,
                                     const std::string &prefix = {},
                                     const std::vector<std::string> &skippedRecordKinds = {});

// How long a history node ran, from the moment the flow reached it to the moment it was acted on
// (both "yyyy-MM-dd HH:mm:ss"), as the service writes it: "2天3小时", "1小时20分", "45分", under a
// minute "12秒"; null when a moment does not read or the end lies before the start.
nlohmann::ordered_json workflowRunDuration(const std::string &from, const std::string &to);
// The moment that many minutes after the given one, written the same way (unchanged when it does
// not read).
std::string workflowMomentAfter(const std::string &moment, long long minutes);

// One flow for the seed helpers: a business record under approval and where the signed-in user
// meets it.
struct WorkflowFlow
{
    std::string businessId;
    std::string instanceId;
    // The flow's current task: the waiting node of an open flow, the node the user finished, or for
    // a returned flow the applicant's resubmit task. Drafts have none.
    std::string taskId;
    // Each left out of the rows and details when empty.
    std::string flowCode;
    std::string flowName;
    std::string businessKey;
    std::string type;
    std::string formPath;
    std::string nodeName = "部门负责人审批";
    std::string applicantId = "1";
    std::string applicantName = "演示管理员";
    // One name or several joined by ",".
    std::string approverName = "演示管理员";
    std::string createTime = "2026-12-08 09:30:00";
    // When the user's task was finished; the create time when empty.
    std::string updateTime;
    // The rows' "approvalCard" (see workflowCard) and "variable" (an object is sent as its JSON
    // text); null leaves them out.
    nlohmann::ordered_json card;
    nlohmann::ordered_json variable;
    // The lists it shows in besides "mine": waiting for the user, finished by the user, copied to the
    // user.
    bool wait = false;
    bool done = false;
    bool copy = false;
    // The own application's flow status under "mine": "waiting", "back", "draft", "finish" or
    // "cancel"; empty when the flow is someone else's.
    std::string mine;
    // The status of someone else's flow (`mine` empty) that does not wait for the user: "waiting"
    // while it waits at its node, "back" when it was returned to its applicant; empty when it ended.
    std::string othersStatus;
    // The task's copy list ("getTask"), [{userId, nickName}]; none when empty.
    nlohmann::ordered_json copyList = nlohmann::ordered_json::array();
};

// Adds the flow's rows, task detail, history and copy list to the seed; new node ids come from
// seed.nextId. Each node is reached when the one before it was acted on; a flow whose node was acted
// on without an update time of its own is given one a while after its creation.
void addWorkflowFlow(WorkflowSeed &seed, const WorkflowFlow &flow);

// The flow told anew (its record's own facts and moments): its rows, history, task details and copy
// list replace the ones of its business id, each row where the old one stood in its list.
void retellWorkflowFlow(WorkflowSeed &seed, const WorkflowFlow &flow);

// An approval card:
// {"title","initiatorName","startTime","businessTypeName","flowCode","fields":[{label,value}]}.
nlohmann::ordered_json
workflowCard(const std::string &title, const std::string &initiatorName, const std::string &startTime,
             const std::string &businessTypeName, const std::string &flowCode,
             const std::vector<std::pair<std::string, nlohmann::ordered_json>> &fields);

// A factory tenant's approvals: tasks waiting for the user (project establishment 1003, project
// payment 5101, warehouse-out 6201 by "erp_other_outbound", receipt mark 6401, reimbursement 6602, an
// unknown "erp_contract_sign" 6501), own applications waiting (1003, admin payment 6701), returned
// (project payment 5102), draft (reimbursement 6601), finished (cost entry 7101) and cancelled
// (settlement 7201), tasks the user finished (warehouse-in 6202 by "/warehouse-in/form", labour
// report 6801, stock entry 7301) and copied (invoice 6901, wage batch payment 7001), with histories,
// comments on 5101 and 5102, their files, five users (ids 1 to 5) and the "/erp/…" records.
WorkflowSeed sampleWorkflowSeed();
// The dictionaries the sample records' details name their codes with ("/system/dict/data/type/…").
std::map<std::string, nlohmann::ordered_json> sampleApprovalDictionaries();
