/*
 * Turns one JSON object into a SystemUserVo, field by field, throwing a TypeError at the first
 * text field that holds neither a string nor null.
 */
#include "core/dict/system_user_vo.h"

#include "core/api_response.h"
#include "core/errors.h"

namespace {

std::optional<QString> optionalText(const Json &map, const char *key)
{
    const Json &value = Envelope::member(map, key);
    if (value.is_null()) {
        return std::nullopt;
    }
    if (!value.is_string()) {
        throw TypeError(QStringLiteral("type '%1' is not a subtype of type 'String?' of '%2'")
                            .arg(JsonText::typeName(value), QString::fromLatin1(key)));
    }
    return JsonText::toQString(value.get<std::string>());
}

} // namespace

SystemUserVo SystemUserVo::fromJson(const Json &map)
{
    SystemUserVo user;
    user.userId = readStringId(Envelope::member(map, "userId"));
    // A null name is flattened to an empty QString, as is a null "nickName", while deptName keeps
    // null apart as nullopt.
    user.userName = optionalText(map, "userName").value_or(QString());
    user.nickName = optionalText(map, "nickName").value_or(QString());
    user.deptId = readOptionalStringId(Envelope::member(map, "deptId"));
    user.deptName = optionalText(map, "deptName");
    return user;
}
