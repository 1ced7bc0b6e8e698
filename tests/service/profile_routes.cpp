#include "profile_routes.h"

namespace {

using OrderedJson = nlohmann::ordered_json;

std::optional<ServiceReply> refusal(ProfileSeed::Reply reply, const std::string &message)
{
    switch (reply) {
    case ProfileSeed::Reply::Refused:
        return ServiceReply(ServiceBody::envelope(500, message));
    case ProfileSeed::Reply::RefusedWithoutMessage:
        return ServiceReply(ServiceBody::envelope(500, ""));
    case ProfileSeed::Reply::NotAnObject:
        return ServiceReply(ServiceBody::ok(OrderedJson::array({1, 2})));
    case ProfileSeed::Reply::Normal:
        break;
    }
    return std::nullopt;
}

} // namespace

ProfileRoutesState::ProfileRoutesState(ProfileSeed seed)
    : m_seed(std::move(seed))
{}

ProfileSeed ProfileRoutesState::seed() const
{
    std::lock_guard lock(m_mutex);
    return m_seed;
}

std::vector<nlohmann::ordered_json> ProfileRoutesState::updates() const
{
    std::lock_guard lock(m_mutex);
    return m_updates;
}

std::vector<ServicePart> ProfileRoutesState::avatars() const
{
    std::lock_guard lock(m_mutex);
    return m_avatars;
}

ServiceReply ProfileRoutesState::get() const
{
    std::lock_guard lock(m_mutex);
    if (auto refused = refusal(m_seed.getReply, m_seed.refusal)) {
        return *refused;
    }
    OrderedJson data = OrderedJson::object();
    data["user"] = m_seed.user;
    data["roleGroup"] = m_seed.roleGroup;
    data["postGroup"] = m_seed.postGroup;
    return ServiceBody::ok(data);
}

ServiceReply ProfileRoutesState::put(const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    const OrderedJson body = request.json();
    m_updates.push_back(body);
    if (auto refused = refusal(m_seed.putReply, m_seed.refusal)) {
        return *refused;
    }
    for (const char *key : {"nickName", "email", "phonenumber", "sex"}) {
        if (body.contains(key)) {
            m_seed.user[key] = body[key];
        }
    }
    return ServiceBody::ok(nullptr);
}

ServiceReply ProfileRoutesState::avatar(const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    for (const ServicePart &part : request.parts) {
        if (part.name == "avatarfile") {
            m_avatars.push_back(part);
        }
    }
    if (auto refused = refusal(m_seed.avatarReply, m_seed.refusal)) {
        return *refused;
    }
    if (m_avatars.empty() || m_avatars.back().content.empty()) {
        return ServiceBody::envelope(500, "上传图片异常，请联系管理员");
    }
    const std::string url =
        m_seed.avatarUrlBase + std::to_string(m_avatars.size()) + "/" + m_avatars.back().fileName;
    m_seed.user["avatar"] = url;
    return ServiceBody::ok(OrderedJson{{"imgUrl", url}});
}

std::shared_ptr<ProfileRoutesState> installProfileRoutes(LocalService &service, ProfileSeed seed,
                                                         const std::string &prefix)
{
    auto state = std::make_shared<ProfileRoutesState>(std::move(seed));
    service.on("GET", prefix + "/system/user/profile",
               [state](const ServiceRequest &) { return state->get(); });
    service.on("PUT", prefix + "/system/user/profile",
               [state](const ServiceRequest &request) { return state->put(request); });
    service.on("POST", prefix + "/system/user/profile/avatar",
               [state](const ServiceRequest &request) { return state->avatar(request); });
    return state;
}
