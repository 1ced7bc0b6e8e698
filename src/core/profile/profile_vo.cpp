/*
 * Converts the profile reply from JSON into value types, and an edited profile into the body of a
 * save. ProfileVo::fromJson reads the outer object and hands the nested user to
 * ProfileUserVo::fromJson. The two directions are not symmetrical: only the nickname, email, phone
 * number and sex are ever written back.
 */
#include "core/profile/profile_vo.h"

#include "core/api_response.h"
#include "core/json_fields.h"

namespace {

const Json &valueAt(const Json &map, const char *key)
{
    return JsonFields::member(map, key);
}

} // namespace

QString ProfileUserVo::displayName() const
{
    // Only a nickname of length zero falls back; one made of spaces is returned as it is.
    return nickName.isEmpty() ? userName : nickName;
}

QString ProfileUserVo::readString(const Json &map, const char *key)
{
    return JsonFields(map).text(key);
}

std::optional<QString> ProfileUserVo::readOptionalString(const Json &map, const char *key)
{
    const Json &value = valueAt(map, key);
    if (value.is_null()) {
        return std::nullopt;
    }
    const QString text = JsonText::textOf(value);
    if (value.is_string() && text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

ProfileUserVo ProfileUserVo::fromJson(const Json &map)
{
    ProfileUserVo user;
    user.userId = readStringId(valueAt(map, "userId"));
    user.tenantId = readOptionalStringId(valueAt(map, "tenantId"));
    user.deptId = readOptionalStringId(valueAt(map, "deptId"));
    user.userName = readString(map, "userName");
    user.nickName = readString(map, "nickName");
    user.email = readOptionalString(map, "email");
    user.phonenumber = readOptionalString(map, "phonenumber");
    user.sex = readOptionalString(map, "sex");
    user.avatar = readOptionalString(map, "avatar");
    user.deptName = readOptionalString(map, "deptName");
    user.postName = readOptionalString(map, "postName");
    return user;
}

ProfileVo ProfileVo::fromJson(const Json &map)
{
    ProfileVo profile;
    const Json &user = valueAt(map, "user");
    // A user that is absent, null or not an object leaves profile.user unset, and the group texts
    // below are still read.
    if (user.is_object()) {
        profile.user = ProfileUserVo::fromJson(user);
    }
    profile.roleGroup = ProfileUserVo::readString(map, "roleGroup");
    profile.postGroup = ProfileUserVo::readString(map, "postGroup");
    return profile;
}

Json UserProfileUpdateBo::toJson() const
{
    Json json = Json::object();
    json["nickName"] = JsonText::toStd(nickName);
    json["email"] = JsonText::toStd(email);
    json["phonenumber"] = JsonText::toStd(phonenumber);
    // An empty email or phone number is sent as an empty text, whereas an empty sex is left out of
    // the body.
    if (!sex.isEmpty()) {
        json["sex"] = JsonText::toStd(sex);
    }
    return json;
}
