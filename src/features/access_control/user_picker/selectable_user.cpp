/*
 * Turns the service's JSON into the picker's users and department tree, tolerating absent and null
 * fields, and decides which name a user is shown by and whether the user can be selected.
 */
#include "features/access_control/user_picker/selectable_user.h"

#include "core/api_response.h"

namespace {

QString text(const Json &map, const char *key)
{
    // The key is tested first because at() throws on a missing one; null and absent both become an
    // empty string.
    if (!map.contains(key) || map.at(key).is_null()) {
        return {};
    }
    return JsonText::textOf(map.at(key));
}

} // namespace

QString SelectableUser::displayName() const
{
    return nickName.isEmpty() ? userName : nickName;
}

bool SelectableUser::hasIdentity() const
{
    // The shown name may come from either field, so a user with an id and only a userName still
    // counts.
    return !userId.trimmed().isEmpty() && !displayName().trimmed().isEmpty();
}

SelectableUser SelectableUser::fromJson(const Json &map)
{
    SelectableUser user;
    user.userId = readStringId(map.contains("userId") ? map.at("userId") : Json());
    user.userName = text(map, "userName");
    user.nickName = text(map, "nickName");
    user.phonenumber = text(map, "phonenumber");
    user.status = text(map, "status");
    user.createTime = text(map, "createTime");
    // A deptName on the user itself wins, even an empty one; the nested dept object is read only
    // when that field is absent or null.
    if (map.contains("deptName") && !map.at("deptName").is_null()) {
        user.deptName = text(map, "deptName");
    } else if (map.contains("dept") && map.at("dept").is_object()) {
        user.deptName = text(map.at("dept"), "deptName");
    }
    return user;
}

UserSelectionDepartment UserSelectionDepartment::fromJson(const Json &map)
{
    UserSelectionDepartment department;
    department.id = readStringId(map.contains("id") ? map.at("id") : Json());
    department.label = text(map, "label");
    // Only a JSON true disables a department; the text "true" or the number 1 leaves it enabled.
    department.disabled =
        map.contains("disabled") && map.at("disabled").is_boolean() && map.at("disabled").get<bool>();
    if (map.contains("children") && map.at("children").is_array()) {
        for (const Json &child : map.at("children")) {
            // Entries that are not objects are skipped, so one bad child does not lose its
            // siblings.
            if (child.is_object()) {
                department.children.append(fromJson(child));
            }
        }
    }
    return department;
}
