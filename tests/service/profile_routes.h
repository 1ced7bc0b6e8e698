#pragma once

#include "local_service.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The signed-in user's profile as the routes hold it, and how they answer.
struct ProfileSeed
{
    enum class Reply
    {
        Normal,
        // {"code":500,"msg":"<refusal>"}
        Refused,
        // {"code":500,"msg":""}: the client's own fallback text shows
        RefusedWithoutMessage,
        // data that is not an object
        NotAnObject,
    };

    nlohmann::ordered_json user = nlohmann::ordered_json::parse(R"({
        "userId": 1790000000000000001, "tenantId": "000000", "deptId": 103, "userName": "admin",
        "nickName": "管理员", "email": "admin@corvane.example", "phonenumber": "13800000000", "sex": "0",
        "avatar": null, "deptName": "研发部", "postName": null})");
    std::string roleGroup = "超级管理员";
    std::string postGroup = "董事长";
    Reply getReply = Reply::Normal;
    Reply putReply = Reply::Normal;
    Reply avatarReply = Reply::Normal;
    std::string refusal = "用户不存在";
    // An uploaded avatar's address is this followed by its number and name; when empty, the service's
    // own avatar route ("/system/user/profile/avatar/<number>/<name>") at `serviceAddress`.
    std::string avatarUrlBase;
    std::function<std::string()> serviceAddress;
};

// The profile and every update and avatar upload received; changeable while the service runs.
class ProfileRoutesState final
{
public:
    explicit ProfileRoutesState(ProfileSeed seed);

    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }
    ProfileSeed seed() const;
    std::vector<nlohmann::ordered_json> updates() const;
    std::vector<ServicePart> avatars() const;

    ServiceReply get() const;
    ServiceReply put(const ServiceRequest &request);
    ServiceReply avatar(const ServiceRequest &request);
    // The bytes of an uploaded avatar by "<number>/<name>" as its address names it.
    ServiceReply avatarFile(const std::string &numberAndName) const;

private:
    mutable std::mutex m_mutex;
    ProfileSeed m_seed;
    std::vector<nlohmann::ordered_json> m_updates;
    std::vector<ServicePart> m_avatars;
};

// GET and PUT "/system/user/profile", POST "/system/user/profile/avatar" (multipart field "avatarfile")
// and GET "/system/user/profile/avatar/<number>/<name>", the uploaded avatar's own address.
std::shared_ptr<ProfileRoutesState> installProfileRoutes(LocalService &service, ProfileSeed seed = {},
                                                         const std::string &prefix = {});
