/*
 * Plays the profile service from a seed held in memory: the profile is read, updated in part, and
 * given an avatar whose address leads back to the uploaded bytes. The handlers share one state,
 * and its mutex is held for the whole of each call. Uploads are numbered by their place in the
 * avatar log, so that log must only grow at its end. What the seed sets as a refusal is answered
 * after the request was logged.
 */
#include "profile_routes.h"

namespace {

using OrderedJson = nlohmann::ordered_json;

// Turns the configured reply into an early answer; no value means the handler should go on as
// normal.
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
    // Logged ahead of the refusal check, so a refused update can still be inspected while the
    // profile stays unchanged.
    m_updates.push_back(body);
    if (auto refused = refusal(m_seed.putReply, m_seed.refusal)) {
        return *refused;
    }
    // Only these fields can be changed; others in the body, such as "userName", are ignored. A
    // field left out keeps its value, and a null is stored as null.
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
    // The upload is logged even when the answer below is a refusal, so it uses up a number as
    // well.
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
    // A configured base wins. With neither a base nor an address function the base stays empty,
    // and the address is just "1/face.png" for a first upload of that name.
    const std::string base = !m_seed.avatarUrlBase.empty() || !m_seed.serviceAddress
                                 ? m_seed.avatarUrlBase
                                 : m_seed.serviceAddress() + "/system/user/profile/avatar/";
    // The count already includes this upload, so the first gets number 1, which `avatarFile` maps
    // back to index 0.
    const std::string url = base + std::to_string(m_avatars.size()) + "/" + m_avatars.back().fileName;
    m_seed.user["avatar"] = url;
    return ServiceBody::ok(OrderedJson{{"imgUrl", url}});
}

ServiceReply ProfileRoutesState::avatarFile(const std::string &numberAndName) const
{
    std::lock_guard lock(m_mutex);
    // Only the number picks the file; the name after the slash is not compared. Without a slash
    // the whole text is taken as the number.
    const std::size_t slash = numberAndName.find('/');
    const std::string number = numberAndName.substr(0, slash);
    for (std::size_t at = 0; at < m_avatars.size(); ++at) {
        // Comparing as text avoids parsing, so "abc", "0" or "01" simply match nothing and end in
        // the 500 reply.
        if (std::to_string(at + 1) == number) {
            const ServicePart &part = m_avatars[at];
            return ServiceReply::raw(
                part.content, 200, part.contentType.empty() ? "application/octet-stream" : part.contentType);
        }
    }
    return ServiceBody::envelope(500, "文件数据不存在");
}

std::shared_ptr<ProfileRoutesState> installProfileRoutes(LocalService &service, ProfileSeed seed,
                                                         const std::string &prefix)
{
    // The address is asked for at upload time, not now. The raw pointer means the service must
    // outlive uploads to this state. The function is called with the state's mutex held, so a
    // replacement must not call back into the state.
    if (!seed.serviceAddress) {
        LocalService *own = &service;
        seed.serviceAddress = [own, prefix] { return own->baseAddress() + prefix; };
    }
    auto state = std::make_shared<ProfileRoutesState>(std::move(seed));
    service.on("GET", prefix + "/system/user/profile",
               [state](const ServiceRequest &) { return state->get(); });
    service.on("PUT", prefix + "/system/user/profile",
               [state](const ServiceRequest &request) { return state->put(request); });
    service.on("POST", prefix + "/system/user/profile/avatar",
               [state](const ServiceRequest &request) { return state->avatar(request); });
    const std::string avatars = prefix + "/system/user/profile/avatar/";
    service.on("GET", avatars + "*", [state, avatars](const ServiceRequest &request) {
        return state->avatarFile(request.path.substr(avatars.size()));
    });
    return state;
}
