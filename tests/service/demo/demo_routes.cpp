/*
 * Sets up a local service that plays two tenants, "factory" and "av", on the same paths.
 * installDemoRoutes installs the sign-in routes, wraps login, refresh and captcha so that one
 * changeable sign-in configuration can stand for many accounts, then runs the registered modules
 * by stage with a shared DemoShared. Tokens given out at sign-in are the link to later requests:
 * DemoTenantSessions maps them to a tenant's own user, DemoTokenAccounts to a tenant. The other
 * functions are helpers for modules, which start approval flows, watch creates, settle records
 * when an approval ends and build menus.
 */
#include "demo_routes.h"

#include "demo_people.h"

#include "service/encrypted_request_decoder.h"
#include "service/route_fields.h"
#include "service/service_reply.h"
#include "service/workflow_routes.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <map>
#include <mutex>

namespace {

// Held inside a function so that it exists on first use: registrations are constructed as statics
// in other source files, whose initialisation order C++ leaves open. The key sorts by stage and
// then by name, which is the order installDemoRoutes runs the modules in.
std::map<std::pair<DemoRouteStage, std::string>, DemoRouteModule> &registeredModules()
{
    static std::map<std::pair<DemoRouteStage, std::string>, DemoRouteModule> modules;
    return modules;
}

// The pointer goes into the static account list, so it stays valid after the call; it is null for
// a name that is not a demo account.
const DemoAccount *accountNamed(const std::string &username)
{
    const auto &accounts = demoAccounts();
    const auto found = std::find_if(accounts.begin(), accounts.end(),
                                    [&](const DemoAccount &account) { return account.username == username; });
    return found == accounts.end() ? nullptr : &*found;
}

TenantSeed demoTenantSeed()
{
    TenantSeed seed;
    nlohmann::ordered_json user = {{"userId", 1},
                                   {"tenantId", "000001"},
                                   {"userName", "demo"},
                                   {"nickName", "演示管理员"},
                                   {"phonenumber", "13800000000"}};
    seed.userInfo = {{"user", user},
                     {"roles", nlohmann::ordered_json::array({"admin"})},
                     {"permissions", nlohmann::ordered_json::array({"*:*:*"})}};
    // The system section is made of the entries each administration module brings
    // (addDemoMenuEntries), not of the local service's default pages.
    auto &routers = seed.routers;
    // remove_if only shifts the kept routes forward, and the erase then cuts off the tail. The
    // is_object test comes first because value() throws on JSON that is not an object.
    routers.erase(std::remove_if(routers.begin(), routers.end(),
                                 [](const nlohmann::ordered_json &route) {
                                     return route.is_object() &&
                                            route.value("path", std::string()) == "/system";
                                 }),
                  routers.end());
    // The project section of the local service's menu keeps its project list, under the names the
    // menu table shows; its "cost" page is one no module serves.
    for (nlohmann::ordered_json &route : routers) {
        if (route.is_object() && route.value("path", std::string()) == "/project") {
            route["meta"]["title"] = "项目管理";
            nlohmann::ordered_json pages = nlohmann::ordered_json::array();
            // Each page is a copy, since value() returns a temporary; it can therefore be moved
            // into the new list while the route still holds its old children. A project section
            // without children ends up with an empty array.
            for (nlohmann::ordered_json page : route.value("children", nlohmann::ordered_json::array())) {
                if (page.value("component", std::string()) == "erp/project/index") {
                    page["meta"]["title"] = "项目立项";
                    pages.push_back(std::move(page));
                }
            }
            route["children"] = std::move(pages);
        }
    }
    return seed;
}

} // namespace

std::string demoNow()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

std::optional<std::string> DemoShared::refusalToStart(bool av, const std::string &flowName) const
{
    return flowStartRefusal ? flowStartRefusal(av, flowName) : std::nullopt;
}

// The flow is taken by value, so filling in its ids, applicant and time leaves the caller's copy
// alone. A tenant whose approvals are not set yet gets no flow, and the caller is not told.
void DemoShared::startFlow(bool av, WorkflowFlow flow, const ServiceRequest &request,
                           bool applicantApproves) const
{
    const std::shared_ptr<WorkflowRoutesState> workflow = av ? avWorkflow : factoryWorkflow;
    if (!workflow) {
        return;
    }
    const DemoPerson &me = demoPeople(av).signedIn();
    // The module's seeded person is the default for a session that names no user of its own, as
    // with a demo account.
    flow.applicantId = request.sessionUserId(std::to_string(me.userId));
    flow.applicantName = request.sessionNickName(me.nickName);
    flow.createTime = demoNow();
    flow.mine = "waiting";
    flow.wait = applicantApproves;
    // Must follow the applicant's name above, which it copies.
    if (applicantApproves) {
        flow.approverName = flow.applicantName;
    }
    flow.done = false;
    flow.copy = false;
    // The ids are drawn inside the change, together with the insertion, so that nextId and the
    // lists move on as one edit. With nextId at 9001 and both ids empty, the instance becomes
    // "9001", the task "9002" and nextId 9003; an id the caller already set is kept and uses up no
    // number.
    workflow->change([&flow](WorkflowSeed &seed) {
        if (flow.instanceId.empty()) {
            flow.instanceId = std::to_string(seed.nextId++);
        }
        if (flow.taskId.empty()) {
            flow.taskId = std::to_string(seed.nextId++);
        }
        // A flow without a card keeps it null; writing a key would turn the null into an object.
        if (!flow.card.is_null()) {
            flow.card["startTime"] = flow.createTime;
            flow.card["initiatorName"] = flow.applicantName;
        }
        addWorkflowFlow(seed, flow);
        // The lists hold the newest first.
        if (!seed.mine.empty()) {
            // Brings the last element to the front and keeps the order of the rest: [a, b, new]
            // becomes [new, a, b]. The check for an empty list is needed because end() - 1 is
            // invalid there.
            std::rotate(seed.mine.begin(), seed.mine.end() - 1, seed.mine.end());
        }
        if (flow.wait && !seed.wait.empty()) {
            std::rotate(seed.wait.begin(), seed.wait.end() - 1, seed.wait.end());
        }
    });
}

// Whether something was stored is worked out from ids and not from the reply. If the newest id was
// "41" before the request and is "42" after it, created gets record 42; if it is still "41", as
// after a refused create, created is not called. A newest record without an id is not reported
// either.
void installDemoCreateTelling(
    LocalService &service, const std::string &method, const std::string &path,
    std::function<ServiceReply(const ServiceRequest &request)> create,
    std::function<std::optional<nlohmann::ordered_json>()> newest, std::string idKey,
    std::function<void(const ServiceRequest &request, const nlohmann::ordered_json &record)> created,
    std::function<std::optional<std::string>(const ServiceRequest &request)> refusal)
{
    // The callbacks are captured by copy because the handler outlives this call.
    service.on(method, path, [create, newest, idKey, created, refusal](const ServiceRequest &request) {
        if (refusal) {
            if (const std::optional<std::string> text = refusal(request)) {
                return ServiceReply(ServiceBody::envelope(500, *text));
            }
        }
        // No record gives an empty id, so the first record put into an empty store also counts as
        // new.
        const auto idOf = [&idKey](const std::optional<nlohmann::ordered_json> &record) {
            return record ? RouteFields::fieldText(*record, idKey.c_str()) : std::string();
        };
        const std::string before = idOf(newest());
        const ServiceReply reply = create(request);
        const std::optional<nlohmann::ordered_json> after = newest();
        if (after && !idOf(after).empty() && idOf(after) != before) {
            created(request, *after);
        }
        return reply;
    });
}

// The same ending reads differently per tenant only when a record is sent again: "pending" for av,
// "approving" for factory. An ending not named here, "returned" among them, falls through to the
// last line and gives submitted and rejected.
std::pair<std::string, std::string> demoSettledStatus(const std::string &ending, bool av)
{
    if (ending == "approved") {
        return {"completed", "approved"};
    }
    if (ending == "cancelled") {
        return {"draft", "not_submitted"};
    }
    if (ending == "resubmitted") {
        return {"submitted", av ? "pending" : "approving"};
    }
    return {"submitted", "rejected"};
}

// With billStatus false, "approved" sets approveStatus and leaves status as it was, while
// "cancelled" still turns status to "draft", because a withdrawn record has to leave the submitted
// state. The settler itself never refuses, not even when no record has the id.
DemoShared::RecordSettler demoListSettler(
    std::function<void(bool av, std::function<void(std::vector<nlohmann::ordered_json> &)>)> change,
    std::string idKey, bool billStatus)
{
    return [change, idKey, billStatus](bool av, const std::string &id, const std::string &ending) {
        const auto [status, approveStatus] = demoSettledStatus(ending, av);
        // The edit refers to locals of this call, so change has to run it before it returns and
        // must not keep it for later.
        change(av, [&](std::vector<nlohmann::ordered_json> &records) {
            for (nlohmann::ordered_json &record : records) {
                if (RouteFields::hasTrimmedId(record, idKey.c_str(), id)) {
                    if (billStatus || ending == "cancelled" || ending == "resubmitted") {
                        record["status"] = status;
                    }
                    record["approveStatus"] = approveStatus;
                }
            }
        });
        return std::optional<std::string>();
    };
}

// An empty settle counts as one that did not refuse. A refusal is passed on and skips then, so the
// other module's records are not moved for an ending that did not happen.
DemoShared::RecordSettler demoSettlerThen(DemoShared::RecordSettler settle,
                                          std::function<void(bool av, const std::string &ending)> then)
{
    return [settle, then](bool av, const std::string &id, const std::string &ending) {
        std::optional<std::string> refusal = settle ? settle(av, id, ending) : std::optional<std::string>();
        if (!refusal) {
            then(av, ending);
        }
        return refusal;
    };
}

const std::vector<DemoAccount> &demoAccounts()
{
    // The order matters: installDemoRoutes takes the first entry as the account the sign-in routes
    // start with, so the list must not be empty.
    static const std::vector<DemoAccount> accounts{
        {"demo", "Demo@2026", "factory", "openid-demo"},
        {"demo-av", "Demo@2026", "av", "openid-demo-av"},
    };
    return accounts;
}

// The path serves as the route's name too, so two entries with the same path also share a name.
nlohmann::ordered_json demoMenu(const std::string &path, const std::string &title,
                                const std::string &component)
{
    return {{"name", path},
            {"path", path},
            {"hidden", false},
            {"component", component},
            {"meta", {{"title", title}, {"icon", "#"}, {"noCache", false}, {"link", nullptr}}}};
}

nlohmann::ordered_json demoMenuSection(const std::string &path, const std::string &title,
                                       nlohmann::ordered_json children)
{
    nlohmann::ordered_json section = demoMenu(path, title, "Layout");
    section["children"] = std::move(children);
    return section;
}

// The title is used only when the section has to be made; a section already there keeps its own.
// The first section with the path takes the entries, after its present children, so the order in
// which modules run is the order of their pages. A section without children gets an array on the
// first push. The routers must be JSON objects, as value() throws on others.
void addDemoMenuEntries(nlohmann::ordered_json &routers, const std::string &path, const std::string &title,
                        const nlohmann::ordered_json &entries)
{
    for (nlohmann::ordered_json &section : routers) {
        if (section.value("path", "") == path) {
            for (const nlohmann::ordered_json &entry : entries) {
                section["children"].push_back(entry);
            }
            return;
        }
    }
    routers.push_back(demoMenuSection(path, title, entries));
}

// The sort number doubles as the entry's code, so it should be distinct within one dictionary.
nlohmann::ordered_json demoDictEntry(const std::string &label, const std::string &value, int sort)
{
    return {{"dictCode", sort}, {"dictSort", sort}, {"dictLabel", label}, {"dictValue", value}};
}

// Runs during static initialisation and only stores the module; nothing is installed until
// installDemoRoutes. A second registration with the same stage and name replaces the first.
DemoRouteRegistration::DemoRouteRegistration(std::string name, DemoRouteModule module, DemoRouteStage stage)
{
    registeredModules()[{stage, std::move(name)}] = std::move(module);
}

// The order of steps counts: the sign-in routes come first because the wrappers below replace some
// of them and call into their state, then the tenant routes, and the modules last so that they can
// replace what is there.
DemoRoutes installDemoRoutes(LocalService &service, const DemoOptions &options)
{
    AuthRoutesConfig config;
    const DemoAccount &first = demoAccounts().front();
    config.username = first.username;
    config.password = first.password;
    config.businessType = first.businessType;
    config.openid = first.openid;
    config.privateKeyPem = options.rsaPrivateKeyPem;
    auto auth = installAuthRoutes(service, config, options.prefix);

    // The sign-in routes know one account at a time: pick the one named in the body first.
    std::shared_ptr<const EncryptedRequestDecoder> decoder =
        options.rsaPrivateKeyPem.empty()
            ? std::shared_ptr<const EncryptedRequestDecoder>(&EncryptedRequestDecoder::demo(),
                                                             [](const EncryptedRequestDecoder *) {})
            : std::make_shared<const EncryptedRequestDecoder>(options.rsaPrivateKeyPem);
    // Login and captcha both rewrite the one sign-in configuration and then act on it. This lock
    // keeps the two steps together; without it a second sign-in could swap the account between the
    // choice of the first and its check.
    auto serialised = std::make_shared<std::mutex>();
    auto shared = std::make_shared<DemoShared>();
    service.on(
        "POST", options.prefix + "/auth/login",
        [auth, decoder, serialised, shared](const ServiceRequest &request) {
            std::lock_guard lock(*serialised);
            std::optional<DemoAccount> signingIn;
            // A tenant's own user (not a demo account) of the name, who may be let in or not.
            std::optional<bool> tenantUserAv;
            // Stays empty when the body cannot be read or has no text username.
            std::string userName;
            try {
                const auto body = nlohmann::ordered_json::parse(decoder->decrypt(request).body);
                if (body.is_object() && body.contains("username") && body["username"].is_string()) {
                    const std::string name = body["username"].get<std::string>();
                    userName = name;
                    // Demo accounts are looked up first, so a tenant user of the same name is not
                    // reached, and the sign-in counts as the demo account's.
                    if (const DemoAccount *known = accountNamed(name)) {
                        signingIn = *known;
                    } else if (std::optional<DemoTenantUser> user =
                                   shared->tenantUserNamed ? shared->tenantUserNamed(name) : std::nullopt) {
                        // Set before the password and status are looked at, so that a disabled
                        // user or one without a password still gets its refused attempt into the
                        // login log.
                        tenantUserAv = user->av;
                        // Only an enabled user with a password of its own signs in; the seeded
                        // staff have none until 用户管理 resets one.
                        const std::string password = RouteFields::fieldText(user->user, "password");
                        if (!password.empty() && RouteFields::fieldText(user->user, "status") == "0") {
                            signingIn =
                                DemoAccount{name, password, user->av ? "av" : "factory", "openid-" + name};
                        }
                    }
                    const DemoAccount *account = signingIn ? &*signingIn : nullptr;
                    if (account) {
                        // Without a parameter module the captcha stays required. Otherwise the
                        // account's own tenant decides, which may differ from what the captcha
                        // route assumed before the name was known.
                        const bool captcha =
                            !shared->captchaEnabled || shared->captchaEnabled(account->businessType == "av");
                        auth->change([account, captcha](AuthRoutesConfig &c) {
                            c.username = account->username;
                            c.password = account->password;
                            c.businessType = account->businessType;
                            c.openid = account->openid;
                            c.captchaEnabled = captcha;
                        });
                    }
                }
            } catch (const std::exception &) {
                // The sign-in route itself answers a body it cannot read.
            }
            // Gets the request as it came, still encrypted; the decrypted body above served only
            // to pick the account.
            ServiceReply reply = auth->login(request);
            // Parsing without exceptions gives a discarded value for a reply that is not JSON; it
            // is not an object, so the sign-in counts as not succeeded.
            const auto answer = nlohmann::ordered_json::parse(reply.body, nullptr, false);
            const bool succeeded =
                answer.is_object() && answer.value("code", nlohmann::ordered_json()) == 200;
            if (succeeded && tenantUserAv) {
                const nlohmann::ordered_json data = answer.value("data", nlohmann::ordered_json::object());
                // Both tokens are stored: the access token identifies later requests, the refresh
                // token lets the refresh route find the session again.
                for (const char *token : {"access_token", "refresh_token"}) {
                    shared->tenantSessions->add(RouteFields::fieldText(data, token),
                                                {*tenantUserAv, userName});
                }
            }
            // The service writes every sign-in of its accounts and users, refused or not, into the
            // tenant's login log.
            if ((signingIn || tenantUserAv) && shared->recordSignIn) {
                const std::string message =
                    answer.is_object() && answer.contains("msg") && answer["msg"].is_string()
                        ? answer["msg"].get<std::string>()
                        : std::string();
                // The condition above guarantees that one of the two is set, so signingIn can be
                // read when tenantUserAv is empty.
                const bool av = tenantUserAv ? *tenantUserAv : signingIn->businessType == "av";
                // Still runs under the sign-in lock, which is not recursive, so the callback must
                // not call the login or captcha route.
                shared->recordSignIn(av, userName, succeeded, message, request.remoteAddress);
            }
            return reply;
        });

    // A refreshed session stays the tenant user's it was.
    service.on("POST", options.prefix + "/auth/refresh", [auth, shared](const ServiceRequest &request) {
        // Unlike the login body, this one is read as plain JSON.
        const auto body = nlohmann::ordered_json::parse(request.body, nullptr, false);
        const std::optional<DemoTenantSessions::Session> session = shared->tenantSessions->ofToken(
            body.is_object() ? RouteFields::fieldText(body, "refresh_token") : "");
        ServiceReply reply = auth->refresh(request);
        const auto answer = nlohmann::ordered_json::parse(reply.body, nullptr, false);
        // A demo account's refresh finds no session here and adds none, so its new tokens go on
        // being treated as a demo account's.
        if (session && answer.is_object() && answer.value("code", nlohmann::ordered_json()) == 200) {
            const nlohmann::ordered_json data = answer.value("data", nlohmann::ordered_json::object());
            for (const char *token : {"access_token", "refresh_token"}) {
                shared->tenantSessions->add(RouteFields::fieldText(data, token), *session);
            }
        }
        return reply;
    });

    // Before sign-in the tenant is not known yet: the captcha is asked for while any tenant's
    // parameters ask for one; the sign-in then checks it as the account's tenant says.
    service.on("GET", options.prefix + "/auth/code",
               [auth, serialised, shared](const ServiceRequest &request) {
                   std::lock_guard lock(*serialised);
                   // One tenant asking is enough: with factory false and av true the captcha is
                   // on.
                   const bool enabled = !shared->captchaEnabled || shared->captchaEnabled(false) ||
                                        shared->captchaEnabled(true);
                   auth->change([enabled](AuthRoutesConfig &c) { c.captchaEnabled = enabled; });
                   return auth->captcha(request);
               });

    // A tenant user's session acts as that user in every module: what it creates names the user, the
    // operation log its operator. A demo account's session is the user each module is seeded with.
    service.identifySessions([shared](const ServiceRequest &request) -> std::optional<ServiceUser> {
        // Only the tenant and the name are kept with the token; the record is looked up again on
        // each request, so a changed nickname or department shows at once. When the user is no
        // longer found, the session names no user.
        const std::optional<DemoTenantSessions::Session> session = shared->tenantSessions->of(request);
        if (!session || !shared->tenantUserNamed) {
            return std::nullopt;
        }
        const std::optional<DemoTenantUser> user = shared->tenantUserNamed(session->userName);
        if (!user) {
            return std::nullopt;
        }
        const std::string deptId = RouteFields::fieldText(user->user, "deptId");
        long long dept = 0;
        try {
            // A department id of "103" gives 103; an empty one, one that does not start with a
            // number or one too large for the type gives 0 instead of failing the request.
            dept = deptId.empty() ? 0 : std::stoll(deptId);
        } catch (const std::exception &) {
            dept = 0;
        }
        return ServiceUser{
            RouteFields::fieldText(user->user, "userId"), RouteFields::fieldText(user->user, "userName"),
            RouteFields::fieldText(user->user, "nickName"), demoPeople(user->av).departmentName(dept)};
    });
    // Shared by the tenant routes' callback, which outlives this function.
    auto tokens = std::make_shared<DemoTokenAccounts>(auth);
    auto tenant =
        installTenantRoutes(service, demoTenantSeed(), options.prefix,
                            [tokens](const ServiceRequest &request) { return tokens->isAv(request); });
    // A local that ends with this function: a module's handlers must copy the members they need,
    // such as the shared pointers, and not keep a reference to the context.
    DemoContext context{service, options.prefix, auth, tenant, decoder, shared, options.publicAddress};
    for (auto &[key, module] : registeredModules()) {
        module(context);
    }
    return {auth, tenant, shared};
}

// An empty token is ignored, so a reply lacking one of the tokens adds nothing, and a request
// without a token cannot match a session. A known token takes the new session.
void DemoTenantSessions::add(const std::string &token, Session session)
{
    if (token.empty()) {
        return;
    }
    std::lock_guard lock(m_mutex);
    m_sessions[token] = std::move(session);
}

// Strips the seven characters of "Bearer ", so "Bearer abc" is looked up as "abc"; a header
// without that prefix is looked up whole.
std::optional<DemoTenantSessions::Session> DemoTenantSessions::of(const ServiceRequest &request) const
{
    std::string token = request.header("Authorization").value_or(std::string());
    if (token.rfind("Bearer ", 0) == 0) {
        token = token.substr(7);
    }
    return ofToken(token);
}

// Returns a copy made under the lock, so the caller can use it while other requests add sessions.
std::optional<DemoTenantSessions::Session> DemoTenantSessions::ofToken(const std::string &token) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_sessions.find(token);
    return found == m_sessions.end() ? std::nullopt : std::optional<Session>(found->second);
}

DemoTokenAccounts::DemoTokenAccounts(std::shared_ptr<AuthRoutesState> auth)
    : m_auth(std::move(auth))
{}

// The tenant is fixed the first time a token is seen. If demo-av signs in and its token arrives,
// the token is stored as av; when demo signs in afterwards the configuration turns to factory, but
// the first token still answers av. This relies on a token being seen before another account signs
// in.
bool DemoTokenAccounts::isAv(const ServiceRequest &request)
{
    std::string token = request.header("Authorization").value_or(std::string());
    if (token.rfind("Bearer ", 0) == 0) {
        token = token.substr(7);
    }
    std::lock_guard lock(m_mutex);
    auto known = m_avByToken.find(token);
    if (known == m_avByToken.end()) {
        const bool av = m_auth->config().businessType == nlohmann::ordered_json("av");
        // A request without a token follows the account signed in at the moment and is not stored;
        // otherwise the first such request would settle the tenant for the later ones.
        if (token.empty()) {
            return av;
        }
        known = m_avByToken.emplace(token, av).first;
    }
    return known->second;
}
