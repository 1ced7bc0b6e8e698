#pragma once

#include "core/net/api_operations.h"
#include "features/warning_rules/desktop_warning_rule_records.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <optional>

// The factory domain's warning rules under "/erp/warning-rule/": the tenant's current rules (no
// package id) or a package template's, their save, and the package options. A malformed payload is an
// ApiException whose message is the format message (the format failure as its cause).
class DesktopWarningRuleApi final
{
public:
    // By default each request goes to the management realm's client current when it is sent.
    explicit DesktopWarningRuleApi(ApiOperations operations = ApiOperations::management());

    QCoro::Task<QList<DesktopWarningRule>> rules(std::optional<QString> packageId) const;
    // Refuses, sending nothing, when any draft's threshold does not validate; else sends every draft.
    QCoro::Task<void> save(QList<DesktopWarningRuleDraft> drafts, std::optional<QString> packageId) const;
    QCoro::Task<QList<DesktopWarningPackage>> packages() const;

    // "/erp/warning-rule/current", or "/erp/warning-rule/template/" and the package id as one
    // URI-component segment.
    static QString pathOf(const std::optional<QString> &packageId);
    static inline const QString packagesPath = QStringLiteral("/system/tenant/package/selectList");
    static inline const QString readFailedMessage = QStringLiteral("读取预警配置失败");
    static inline const QString saveFailedMessage = QStringLiteral("保存预警配置失败");

    // The ApiException of the first draft whose threshold does not validate.
    static void refuseInvalid(const QList<DesktopWarningRuleDraft> &drafts);
    // {"rules": [each draft written, in order]}.
    static Json saveBody(const QList<DesktopWarningRuleDraft> &drafts);

private:
    ApiOperations m_operations;
};

// What the warning-rule controller reads and saves through: the factory API here, the av repository
// in the av domain.
class DesktopWarningRuleRepository
{
public:
    explicit DesktopWarningRuleRepository(DesktopWarningRuleApi api = DesktopWarningRuleApi());
    virtual ~DesktopWarningRuleRepository();
    Q_DISABLE_COPY_MOVE(DesktopWarningRuleRepository)

    virtual QCoro::Task<QList<DesktopWarningRule>> rules(std::optional<QString> packageId) const;
    virtual QCoro::Task<void> save(QList<DesktopWarningRuleDraft> drafts,
                                   std::optional<QString> packageId) const;
    virtual QCoro::Task<QList<DesktopWarningPackage>> packages() const;

private:
    DesktopWarningRuleApi m_api;
};
