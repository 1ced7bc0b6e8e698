/*
 * Derives a user's shown name and identity, and builds users and departments from JSON objects.
 * Parsing a user does not test its identity, so a caller must do that before using the result.
 * Department trees are built by recursion, each node parsing its own children.
 */
#include "features/user_picker/selectable_user.h"

#include "core/api_response.h"
#include "core/json_fields.h"

QString SelectableUser::displayName() const
{
    return nickName.isEmpty() ? userName : nickName;
}

bool SelectableUser::hasIdentity() const
{
    // A nick name of only spaces is not empty, so it is still the display name and the user then
    // has no identity.
    return !userId.trimmed().isEmpty() && !displayName().trimmed().isEmpty();
}

SelectableUser SelectableUser::fromJson(const Json &map)
{
    const JsonFields fields(map);
    SelectableUser user;
    // An absent key is passed on as a null value, so both cases take the same path.
    user.userId = readStringId(map.contains("userId") ? map.at("userId") : Json());
    user.userName = fields.text("userName");
    user.nickName = fields.text("nickName");
    user.phonenumber = fields.text("phonenumber");
    user.status = fields.text("status");
    user.createTime = fields.text("createTime");
    // The flat name wins even when it is empty. A null one falls through: with deptName null and
    // dept holding deptName "Sales", the result is "Sales".
    if (map.contains("deptName") && !map.at("deptName").is_null()) {
        user.deptName = fields.text("deptName");
    } else if (map.contains("dept") && map.at("dept").is_object()) {
        user.deptName = JsonFields(map.at("dept")).text("deptName");
    }
    return user;
}

UserSelectionDepartment UserSelectionDepartment::fromJson(const Json &map)
{
    UserSelectionDepartment department;
    department.id = readStringId(map.contains("id") ? map.at("id") : Json());
    department.label = JsonFields(map).text("label");
    // Only a JSON true disables the node; the string "true" or the number 1 leaves it enabled.
    department.disabled =
        map.contains("disabled") && map.at("disabled").is_boolean() && map.at("disabled").get<bool>();
    if (map.contains("children") && map.at("children").is_array()) {
        for (const Json &child : map.at("children")) {
            // Children that are not objects are dropped, and the rest of the branch is kept.
            if (child.is_object()) {
                department.children.append(fromJson(child));
            }
        }
    }
    return department;
}
