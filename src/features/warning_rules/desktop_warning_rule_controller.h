#pragma once

#include "core/change_notifier.h"
#include "features/warning_rules/desktop_warning_rule_api.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// The rules of one tab: the drafts of its last load with their edits, and its load's state. Every load
// start and every clear advances the generation, so a reply for an earlier one is dropped.
struct DesktopWarningRuleState
{
    QList<DesktopWarningRuleDraft> drafts;
    bool loaded = false;
    bool loading = false;
    std::optional<QString> error;
    quint64 generation = 0;

    bool dirty() const;
    // Each draft back to its rule as loaded.
    void discard();
    // Back to not loaded, without drafts.
    void clear();
};

// The warning-rule page's state: the tenant's current rules and a package template's rules as two
// tabs with their drafts, the package list of the template tab, the one save that may run, and the
// reaction to changed rights. The rights are asked anew at every use; every load and save counts only
// while its generation is current, the controller is not disposed and the read right still holds.
class DesktopWarningRuleController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWarningRuleController)

public:
    using Check = std::function<bool()>;

    // Without a repository it reads through the factory API over the management realm's client.
    DesktopWarningRuleController(Check canEdit, Check canRead,
                                 std::shared_ptr<const DesktopWarningRuleRepository> repository = nullptr,
                                 QObject *parent = nullptr);
    ~DesktopWarningRuleController() override;

    bool canRead() const;
    bool canEdit() const;
    // May edit, no save runs, and the active tab is loaded, not loading and without error.
    bool editable() const;
    // Either tab holds an edit.
    bool dirty() const;

    bool templateTab() const { return m_templateTab; }
    bool saving() const { return m_saving; }
    const DesktopWarningRuleState &tenantState() const { return m_tenant; }
    const DesktopWarningRuleState &templateState() const { return m_template; }
    const DesktopWarningRuleState &activeState() const { return m_templateTab ? m_template : m_tenant; }
    const QList<DesktopWarningPackage> &packages() const { return m_packages; }
    bool packagesLoading() const { return m_packagesLoading; }
    bool packagesLoaded() const { return m_packagesLoaded; }
    const std::optional<QString> &packagesError() const { return m_packagesError; }
    const QString &packageId() const { return m_packageId; }
    const std::optional<QString> &saveError() const { return m_saveError; }

    // Reloads the active tab; a tab with edits only when told to discard them.
    QCoro::Task<void> load(bool discard = false);
    // Loads what the active tab still lacks: on the template tab the packages first.
    QCoro::Task<void> ensureLoaded();
    QCoro::Task<void> selectTab(bool templateTab);
    // "0" or a loaded package's id: the template's edits are dropped and its rules loaded.
    QCoro::Task<void> selectPackage(QString id);
    QCoro::Task<void> loadPackages();
    // Changes one draft of the active tab; a threshold is ignored on a disabled rule or one without
    // threshold.
    void update(int index, std::optional<bool> enabled, std::optional<QString> threshold);
    // Sends every draft of the active tab; true once the service took them.
    QCoro::Task<bool> save();
    // Reverts the edits of both tabs.
    void discard();
    // Without the edit right the edits go; without the read right everything goes.
    void refreshAccess();
    void dispose() override;

    // The text of a failure: an ApiException's or format failure's message, else a fixed text.
    static QString messageOf(std::exception_ptr failure);

private:
    DesktopWarningRuleState &active() { return m_templateTab ? m_template : m_tenant; }
    std::optional<QString> activePackage() const;
    bool accepts(const DesktopWarningRuleState &state, quint64 generation) const;
    static QCoro::Task<void> loadState(QPointer<DesktopWarningRuleController> self, bool templateTab,
                                       std::optional<QString> packageId);

    std::shared_ptr<const DesktopWarningRuleRepository> m_repository;
    Check m_canRead;
    Check m_canEdit;
    DesktopWarningRuleState m_tenant;
    DesktopWarningRuleState m_template;
    bool m_templateTab = false;
    bool m_saving = false;
    bool m_packagesLoading = false;
    QString m_packageId = DesktopWarningPackage::systemDefaultId;
    QList<DesktopWarningPackage> m_packages;
    std::optional<QString> m_packagesError;
    std::optional<QString> m_saveError;
    bool m_packagesLoaded = false;
    quint64 m_packagesGeneration = 0;
};
