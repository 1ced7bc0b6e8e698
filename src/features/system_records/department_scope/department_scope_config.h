#pragma once

#include "core/json.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// One department or role offered for selection; roles have an empty parent.
struct DepartmentScopeOption
{
    QString id;
    QString name;
    QString status;
    QString parentId;

    bool enabled() const { return status == QStringLiteral("0"); }
    bool operator==(const DepartmentScopeOption &) const = default;
};

// One existing business scope and who manages it; absent manager = kept by headquarters.
struct DepartmentScopeBinding
{
    QString scopeId;
    QString scopeName;
    std::optional<QString> managerDeptId;
    bool newBusinessDefault = false;

    inline static const QString publicScopeId = QStringLiteral("0");

    bool isPublic() const { return scopeId == publicScopeId; }
    Json toJson() const;
    DepartmentScopeBinding copy() const { return *this; }
    bool operator==(const DepartmentScopeBinding &) const = default;
};

// The tenant's isolation setting as the service returns it; a value, never changed after reading.
struct DepartmentScopeConfig
{
    inline static const QString off = QStringLiteral("OFF");
    inline static const QString preparing = QStringLiteral("PREPARING");
    inline static const QString activeState = QStringLiteral("ACTIVE");
    inline static const QString unified = QStringLiteral("UNIFIED");

    QString tenantId;
    QString state;
    qint64 revision = 0;
    std::optional<QString> publicDeptId;
    QStringList boundaryDeptIds;
    QStringList headquartersRoleIds;
    bool legacyGrantReviewRequired = false;
    QList<DepartmentScopeOption> departments;
    QList<DepartmentScopeOption> roles;
    QList<DepartmentScopeBinding> scopeBindings;

    // FormatError with the reader's message on the first field that is not as expected.
    static DepartmentScopeConfig fromJson(const Json &map);

    bool active() const { return state == activeState || state == unified; }
    // The listed departments above the department, nearest first; the department itself only
    // when the tree has a cycle through it.
    QStringList ancestors(const QString &deptId) const;
    const DepartmentScopeOption *department(const QString &deptId) const;

    static QString stateLabel(const QString &state);
    // The states a draft of a configuration loaded in `loaded` may choose.
    static QStringList allowedStates(const QString &loaded);
};

// The editable copy of one configuration; the base stays as loaded so validation judges the edits
// against what the service last returned.
class DepartmentScopeDraft
{
public:
    explicit DepartmentScopeDraft(DepartmentScopeConfig config);

    const DepartmentScopeConfig &config() const { return m_config; }

    QString state;
    std::optional<QString> publicDeptId;
    // Insertion-ordered sets: adding a missing id appends it, removing and adding again moves it
    // to the end.
    QStringList boundaryDeptIds;
    QStringList headquartersRoleIds;
    QList<DepartmentScopeBinding> scopeBindings;
    bool confirmLegacyGrantReset = false;

    Json toJson() const;
    QString fingerprint() const;

    QList<DepartmentScopeOption> headquartersOptions() const;
    QList<DepartmentScopeOption> invalidRoles() const;
    bool nested() const;
    bool publicAllowed(const QString &deptId) const;

    // The message for the user, if any; never fails.
    std::optional<QString> selectBoundary(const QString &deptId, bool selected);
    void setDefault(DepartmentScopeBinding &binding, bool value);
    void setManager(DepartmentScopeBinding &binding, std::optional<QString> deptId);
    // StateError with the first rule the draft breaks; changes nothing.
    void validate() const;

    static QString deletedRoleName(const QString &id);

private:
    DepartmentScopeConfig m_config;
};

struct DepartmentScopeBusinessCount
{
    qint64 probe = 0;
    qint64 total = 0;
    QString type;
    bool operator==(const DepartmentScopeBusinessCount &) const = default;
};

// The service's account of what a save would change.
struct DepartmentScopePreview
{
    inline static const QString malformedChanges = QStringLiteral("部门业务隔离预览变更格式异常");

    qint64 revision = 0;
    QStringList changes;
    QList<DepartmentScopeBusinessCount> businessCounts;

    static DepartmentScopePreview fromJson(const Json &map);
};
