/*
 * Reads a tenant's department isolation setting from JSON, lets a draft of it be edited, and
 * checks the draft before it is sent back. DepartmentScopeConfig::fromJson rejects malformed
 * replies, repeated identities and cyclic department trees, and the draft's rules rely on that.
 * The draft keeps the loaded configuration beside its editable fields: department, role and
 * ancestor lookups go to the loaded one, while the edits change the draft's own lists. Editing
 * methods keep some rules as they go, but the fields are public, so validate tests the whole draft
 * again. DepartmentScopePreview reads the reply that describes a planned change.
 */
#include "features/system_records/department_scope/department_scope_config.h"

#include "core/errors.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Marked noreturn, so a branch ending in this call needs no return value, as in readId.
[[noreturn]] void malformed(const char *message)
{
    throw FormatError(QString::fromUtf8(message));
}

[[noreturn]] void refuse(const QString &message)
{
    throw StateError(message);
}

// Gives null both for an absent key and for a parent that is no object. The reader that receives
// the null decides whether that is an error: readIds, readRows, readCount and readId refuse it,
// readName does not.
Json configMember(const Json &map, const char *key)
{
    return map.is_object() && map.contains(key) ? map[key] : Json();
}

bool present(const Json &map, const char *key)
{
    return map.is_object() && map.contains(key) && !map[key].is_null();
}

// Texts and JSON integers only: a float id is not an identity.
QString readId(const Json &value)
{
    QString text;
    if (value.is_string()) {
        text = JsonText::toQString(value.get<std::string>());
    } else if (value.is_number_integer()) {
        // Integers become text, so the identities 100 and "100" compare equal in the lookups that
        // follow.
        text = JsonText::textOf(value);
    } else {
        malformed("部门业务隔离记录身份异常");
    }
    // Blanks are trimmed for this test alone; the identity is returned as received, since it has
    // to match the other identities in the reply exactly.
    if (text.trimmed().isEmpty()) {
        malformed("缺少记录身份");
    }
    return text;
}

QStringList readIds(const Json &value)
{
    // An absent list arrives here as null and is refused, so a missing list is not mistaken for an
    // empty one.
    if (!value.is_array()) {
        malformed("部门业务隔离列表缺失");
    }
    QStringList ids;
    for (const Json &element : value) {
        const QString id = readId(element);
        // Compared after conversion to text, so [7, "7"] counts as a duplicate.
        if (ids.contains(id)) {
            malformed("部门业务隔离身份重复");
        }
        ids.append(id);
    }
    return ids;
}

QList<Json> readRows(const Json &value)
{
    if (!value.is_array()) {
        malformed("部门业务隔离列表格式异常");
    }
    QList<Json> rows;
    for (const Json &element : value) {
        if (!element.is_object()) {
            malformed("部门业务隔离列表格式异常");
        }
        rows.append(element);
    }
    return rows;
}

qint64 readCount(const Json &value)
{
    // Accepts signed and unsigned integers but not floats: 3 passes, 3.0 does not.
    if (!value.is_number_integer()) {
        malformed("部门业务隔离版本或记录数异常");
    }
    // Unsigned values are tested in their own type first. Read as a signed number,
    // 9223372036854775808 would not fit qint64 and could pass for a negative one; here it is
    // refused as too large.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
            malformed("部门业务隔离版本或记录数异常");
        }
        return static_cast<qint64>(number);
    }
    const auto number = value.get<std::int64_t>();
    if (number < 0) {
        malformed("部门业务隔离版本或记录数异常");
    }
    return number;
}

QString readName(const Json &map, const char *key)
{
    return JsonText::textOrEmpty(configMember(map, key));
}

QString readStatus(const Json &map, const char *key)
{
    // An absent status gives an empty text, which DepartmentScopeOption::enabled treats as not
    // enabled, because it accepts "0" alone.
    return map.is_object() && map.contains(key) ? JsonText::textOf(map[key]) : QString();
}

std::optional<QString> readOptionalId(const Json &map, const char *key)
{
    // Absent and null both mean "not set", but a value that is present must be a proper identity:
    // a blank text throws instead of counting as not set.
    return present(map, key) ? std::optional<QString>(readId(map[key])) : std::nullopt;
}

bool distinct(const QStringList &ids)
{
    return QSet<QString>(ids.begin(), ids.end()).size() == ids.size();
}

void appendOnce(QStringList &set, const QString &id)
{
    if (!set.contains(id)) {
        set.append(id);
    }
}

} // namespace

Json DepartmentScopeBinding::toJson() const
{
    Json object = Json::object();
    object["scopeId"] = JsonText::toStd(scopeId);
    object["scopeName"] = JsonText::toStd(scopeName);
    // A missing manager is written as an explicit null, unlike the draft's publicDeptId, whose key
    // is dropped when unset.
    object["managerDeptId"] = managerDeptId ? Json(JsonText::toStd(*managerDeptId)) : Json(nullptr);
    object["newBusinessDefault"] = newBusinessDefault;
    return object;
}

DepartmentScopeConfig DepartmentScopeConfig::fromJson(const Json &map)
{
    DepartmentScopeConfig config;
    config.tenantId = readId(configMember(map, "tenantId"));
    const Json state = configMember(map, "state");
    config.state =
        state.is_string() ? JsonText::toQString(state.get<std::string>()) : JsonText::textOf(state);
    config.revision = readCount(configMember(map, "revision"));
    config.publicDeptId = readOptionalId(map, "publicDeptId");
    config.boundaryDeptIds = readIds(configMember(map, "boundaryDeptIds"));
    config.headquartersRoleIds = readIds(configMember(map, "headquartersRoleIds"));
    const Json legacy = configMember(map, "legacyGrantReviewRequired");
    // A flag that is not a boolean becomes false for the moment; the contract check below refuses
    // the reply, so this false does not reach a caller.
    config.legacyGrantReviewRequired = legacy.is_boolean() && legacy.get<bool>();
    for (const Json &row : readRows(configMember(map, "departments"))) {
        DepartmentScopeOption option;
        option.id = readId(configMember(row, "deptId"));
        option.name = readName(row, "deptName");
        option.status = readStatus(row, "status");
        // The parent is required even for a top department. Such a row names a parent that is not
        // in the list, or itself, and ancestors ends there.
        option.parentId = readId(configMember(row, "parentId"));
        config.departments.append(option);
    }
    for (const Json &row : readRows(configMember(map, "roles"))) {
        DepartmentScopeOption option;
        option.id = readId(configMember(row, "roleId"));
        option.name = readName(row, "roleName");
        option.status = readStatus(row, "status");
        config.roles.append(option);
    }
    for (const Json &row : readRows(configMember(map, "scopeBindings"))) {
        const Json flag = configMember(row, "newBusinessDefault");
        if (!flag.is_boolean()) {
            malformed("业务范围默认标记异常");
        }
        DepartmentScopeBinding binding;
        binding.newBusinessDefault = flag.get<bool>();
        binding.scopeId = readId(configMember(row, "scopeId"));
        binding.scopeName = readName(row, "scopeName");
        binding.managerDeptId = readOptionalId(row, "managerDeptId");
        config.scopeBindings.append(binding);
    }
    // Checked after the rows have been read, so a malformed row is reported ahead of an unknown
    // state or a legacy flag of the wrong type.
    const QStringList states{off, preparing, activeState, unified};
    if (!states.contains(config.state) || !legacy.is_boolean()) {
        malformed("部门业务隔离契约版本不兼容，当前不能保存");
    }
    QStringList departmentIds;
    QStringList roleIds;
    QStringList scopeIds;
    for (const auto &department : config.departments) {
        departmentIds.append(department.id);
    }
    for (const auto &role : config.roles) {
        roleIds.append(role.id);
    }
    for (const auto &binding : config.scopeBindings) {
        scopeIds.append(binding.scopeId);
    }
    if (!distinct(departmentIds) || !distinct(roleIds) || !distinct(scopeIds)) {
        malformed("配置记录身份重复");
    }
    // Needs the distinct identities checked above, because ancestors keeps one parent for each id.
    // With A under B and B under A, ancestors(A) gives [B, A], which contains A and is refused. A
    // department that is its own parent counts as a top one and passes.
    for (const auto &department : config.departments) {
        if (config.ancestors(department.id).contains(department.id)) {
            malformed("部门树存在循环");
        }
    }
    return config;
}

// The pointer refers into this configuration's list, so it must not outlive the configuration or a
// change to that list. Null means the id is not listed.
const DepartmentScopeOption *DepartmentScopeConfig::department(const QString &deptId) const
{
    for (const auto &option : departments) {
        if (option.id == deptId) {
            return &option;
        }
    }
    return nullptr;
}

QStringList DepartmentScopeConfig::ancestors(const QString &deptId) const
{
    QHash<QString, QString> parents;
    for (const auto &option : departments) {
        parents.insert(option.id, option.parentId);
    }
    QStringList found;
    QString current = deptId;
    // Climbs one parent at a time. With 3 under 2, 2 under 1, and 1 under an unlisted 0, the
    // result for 3 is [2, 1]. An unknown id gives an empty list.
    while (true) {
        const auto it = parents.constFind(current);
        if (it == parents.constEnd()) {
            break;
        }
        const QString parent = it.value();
        if (parent == current || !parents.contains(parent)) {
            break;
        }
        // A parent met twice means a cycle. Stopping here lets fromJson call this method on a tree
        // it has not yet accepted without looping forever.
        if (found.contains(parent)) {
            break;
        }
        found.append(parent);
        current = parent;
    }
    return found;
}

QString DepartmentScopeConfig::stateLabel(const QString &state)
{
    if (state == off) {
        return QStringLiteral("关闭");
    }
    if (state == preparing) {
        return QStringLiteral("准备中");
    }
    if (state == activeState) {
        return QStringLiteral("部门独立经营");
    }
    if (state == unified) {
        return QStringLiteral("统一经营");
    }
    // An unknown state is shown as it is.
    return state;
}

// Splits the states into two pairs that a draft cannot cross: one loaded as OFF may become
// PREPARING but not ACTIVE, and one loaded as ACTIVE may become UNIFIED but not OFF.
QStringList DepartmentScopeConfig::allowedStates(const QString &loaded)
{
    if (loaded == activeState || loaded == unified) {
        return {activeState, unified};
    }
    return {off, preparing};
}

// Members are initialised in the order they are declared, and m_config is declared last, so state
// and publicDeptId are copied before config is moved from. The body must read m_config for the
// same reason. The legacy confirmation starts as false for each new draft.
DepartmentScopeDraft::DepartmentScopeDraft(DepartmentScopeConfig config)
    : state(config.state)
    , publicDeptId(config.publicDeptId)
    , m_config(std::move(config))
{
    for (const QString &id : m_config.boundaryDeptIds) {
        appendOnce(boundaryDeptIds, id);
    }
    for (const QString &id : m_config.headquartersRoleIds) {
        appendOnce(headquartersRoleIds, id);
    }
    for (const auto &binding : m_config.scopeBindings) {
        scopeBindings.append(binding.copy());
    }
}

Json DepartmentScopeDraft::toJson() const
{
    Json body = Json::object();
    body["state"] = JsonText::toStd(state);
    // The revision is the loaded one, so the body tells the service which version the edits were
    // based on.
    body["revision"] = m_config.revision;
    if (publicDeptId) {
        body["publicDeptId"] = JsonText::toStd(*publicDeptId);
    }
    Json boundaries = Json::array();
    for (const QString &id : boundaryDeptIds) {
        boundaries.push_back(JsonText::toStd(id));
    }
    body["boundaryDeptIds"] = boundaries;
    Json roles = Json::array();
    for (const QString &id : headquartersRoleIds) {
        roles.push_back(JsonText::toStd(id));
    }
    body["headquartersRoleIds"] = roles;
    Json bindings = Json::array();
    for (const auto &binding : scopeBindings) {
        bindings.push_back(binding.toJson());
    }
    body["scopeBindings"] = bindings;
    // The confirmation key is present only when the loaded configuration asks for it, whatever the
    // draft's flag says.
    if (m_config.legacyGrantReviewRequired) {
        body["confirmLegacyGrantReset"] = confirmLegacyGrantReset;
    }
    return body;
}

QString DepartmentScopeDraft::fingerprint() const
{
    // Compares drafts by what would be sent, including list order. Removing 1 from [1, 2] and
    // adding it again gives [2, 1], and so a different fingerprint for the same set.
    return JsonText::toQString(toJson().dump());
}

QString DepartmentScopeDraft::deletedRoleName(const QString &id)
{
    return QStringLiteral("已删除角色（") + id + QStringLiteral("）");
}

QList<DepartmentScopeOption> DepartmentScopeDraft::headquartersOptions() const
{
    QList<DepartmentScopeOption> options = m_config.roles;
    for (const QString &id : headquartersRoleIds) {
        const bool listed = std::any_of(m_config.roles.begin(), m_config.roles.end(),
                                        [&id](const DepartmentScopeOption &role) { return role.id == id; });
        if (!listed) {
            // A chosen role that is no longer listed is still offered, so that it can be seen and
            // cleared. Status "1" makes it not enabled, which is how invalidRoles picks it up.
            options.append({id, deletedRoleName(id), QStringLiteral("1"), QString()});
        }
    }
    return options;
}

QList<DepartmentScopeOption> DepartmentScopeDraft::invalidRoles() const
{
    QList<DepartmentScopeOption> invalid;
    for (const auto &option : headquartersOptions()) {
        // A disabled role counts as invalid only while it is chosen; the others may stay in the
        // options.
        if (headquartersRoleIds.contains(option.id) && !option.enabled()) {
            invalid.append(option);
        }
    }
    return invalid;
}

bool DepartmentScopeDraft::nested() const
{
    for (const QString &id : boundaryDeptIds) {
        for (const QString &ancestor : m_config.ancestors(id)) {
            // Looking upwards from each boundary is enough, since in a nested pair the lower
            // department has the upper one among its ancestors at whatever distance.
            if (boundaryDeptIds.contains(ancestor)) {
                return true;
            }
        }
    }
    return false;
}

// The public department must be listed, enabled and outside the boundaries, both itself and
// through its ancestors. If 2 is a boundary and 5 lies below it, 5 is refused just as 2 is.
bool DepartmentScopeDraft::publicAllowed(const QString &deptId) const
{
    const DepartmentScopeOption *department = m_config.department(deptId);
    if (!department || !department->enabled() || boundaryDeptIds.contains(deptId)) {
        return false;
    }
    for (const QString &ancestor : m_config.ancestors(deptId)) {
        if (boundaryDeptIds.contains(ancestor)) {
            return false;
        }
    }
    return true;
}

std::optional<QString> DepartmentScopeDraft::selectBoundary(const QString &deptId, bool selected)
{
    const DepartmentScopeOption *department = m_config.department(deptId);
    // Being disabled blocks selection only, so a boundary that was disabled later can still be
    // taken out.
    if (!department || (selected && !department->enabled())) {
        return QStringLiteral("该部门不可选");
    }
    if (selected) {
        appendOnce(boundaryDeptIds, deptId);
        // The id is added first because nested judges the whole list, then taken out again on a
        // conflict. With 1 selected, choosing its child 2 leaves the list at [1].
        if (nested()) {
            boundaryDeptIds.removeAll(deptId);
            return QStringLiteral("独立部门不可互为上下级，请保留其中一个部门");
        }
    } else {
        boundaryDeptIds.removeAll(deptId);
    }
    // The new boundary may enclose the public department chosen earlier. Here the message does not
    // mean a refusal: the boundary change stands and the public department is cleared.
    if (publicDeptId && !publicAllowed(*publicDeptId)) {
        publicDeptId.reset();
        return QStringLiteral("公共管理部门不能位于独立部门范围内，已清空该选择");
    }
    return std::nullopt;
}

void DepartmentScopeDraft::setDefault(DepartmentScopeBinding &binding, bool value)
{
    if (binding.isPublic() || !binding.managerDeptId) {
        return;
    }
    if (!value) {
        binding.newBusinessDefault = false;
        return;
    }
    const QString manager = *binding.managerDeptId;
    // Keeps one default for each manager. The loop also clears the given binding when it is part
    // of scopeBindings, so its own flag has to be set after the loop.
    for (auto &other : scopeBindings) {
        if (other.managerDeptId == manager) {
            other.newBusinessDefault = false;
        }
    }
    binding.newBusinessDefault = true;
}

void DepartmentScopeDraft::setManager(DepartmentScopeBinding &binding, std::optional<QString> deptId)
{
    if (binding.isPublic()) {
        return;
    }
    binding.managerDeptId = std::move(deptId);
    // The flag belonged to the previous manager. Carried over, it could give the new manager a
    // second default, which validate refuses.
    binding.newBusinessDefault = false;
}

void DepartmentScopeDraft::validate() const
{
    if (!DepartmentScopeConfig::allowedStates(m_config.state).contains(state)) {
        refuse(QStringLiteral("当前状态不可切换到该模式"));
    }
    if (nested()) {
        refuse(QStringLiteral("独立部门不可互为上下级"));
    }
    for (const QString &id : boundaryDeptIds) {
        // Boundaries that were already loaded are exempt, so a department disabled since then does
        // not block unrelated edits; newly added ones must be enabled.
        if (m_config.boundaryDeptIds.contains(id)) {
            continue;
        }
        const DepartmentScopeOption *department = m_config.department(id);
        if (!department || !department->enabled()) {
            refuse(QStringLiteral("不能新增停用或删除的独立部门"));
        }
    }
    // In OFF the public department may be missing, but one that is set must satisfy publicAllowed
    // in every state.
    if ((state != DepartmentScopeConfig::off && !publicDeptId) ||
        (publicDeptId && !publicAllowed(*publicDeptId))) {
        refuse(QStringLiteral("请选择同租户有效公共管理部门，且不能位于独立部门范围内"));
    }
    if (!invalidRoles().isEmpty()) {
        refuse(QStringLiteral("已选总部角色含停用或删除角色，请先明确清除"));
    }
    if (m_config.legacyGrantReviewRequired && !confirmLegacyGrantReset) {
        refuse(QStringLiteral("请确认清理旧的部分角色范围授权"));
    }
    QStringList scopeIds;
    QStringList baseIds;
    for (const auto &binding : scopeBindings) {
        scopeIds.append(binding.scopeId);
    }
    for (const auto &binding : m_config.scopeBindings) {
        baseIds.append(binding.scopeId);
    }
    // Equal size, no repeats and membership in the loaded list together prove the same set, in
    // whatever order. For a loaded [A, B], the draft [A, A] has the right size but fails the
    // distinct test.
    const bool sameScopes = scopeIds.size() == baseIds.size() && distinct(scopeIds) &&
                            std::all_of(scopeIds.begin(), scopeIds.end(),
                                        [&baseIds](const QString &id) { return baseIds.contains(id); });
    if (!sameScopes) {
        refuse(QStringLiteral("不能新增或删除已有业务范围"));
    }
    QStringList defaultManagers;
    for (const auto &binding : scopeBindings) {
        if (binding.isPublic() && (binding.managerDeptId || binding.newBusinessDefault)) {
            refuse(QStringLiteral("公司公共范围必须由总部保管"));
        }
        // Catches a binding still assigned to a department that has since been taken out of the
        // boundaries, as selectBoundary leaves the bindings alone.
        if (binding.managerDeptId && !boundaryDeptIds.contains(*binding.managerDeptId)) {
            refuse(QStringLiteral("请为业务范围“") + binding.scopeName +
                   QStringLiteral("”选择现有独立部门或总部保管"));
        }
        if (binding.newBusinessDefault) {
            // A default needs a manager, and each manager may appear here once; two managers may
            // each have their own default.
            if (!binding.managerDeptId || defaultManagers.contains(*binding.managerDeptId)) {
                refuse(QStringLiteral("每个部门只能有一个新业务默认范围"));
            }
            defaultManagers.append(*binding.managerDeptId);
        }
    }
}

DepartmentScopePreview DepartmentScopePreview::fromJson(const Json &map)
{
    DepartmentScopePreview preview;
    preview.revision = readCount(configMember(map, "revision"));
    const Json changes = configMember(map, "changes");
    // An absent list is refused too, so a reply without "changes" is not read as "nothing
    // changes".
    if (!changes.is_array()) {
        throw FormatError(malformedChanges);
    }
    for (const Json &line : changes) {
        if (!line.is_string()) {
            throw FormatError(malformedChanges);
        }
        preview.changes.append(JsonText::toQString(line.get<std::string>()));
    }
    for (const Json &row : readRows(configMember(map, "businessCounts"))) {
        DepartmentScopeBusinessCount count;
        count.type = readName(row, "businessType");
        count.total = readCount(configMember(row, "total"));
        count.probe = readCount(configMember(row, "schemaProbe"));
        preview.businessCounts.append(count);
    }
    return preview;
}
