#pragma once

#include "shell/main/desktop_shell_feature.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <utility>

class DesktopShellState;
class DesktopWarningRuleController;

// The warning configuration of one shell: the one rule controller its page shows, over the av
// repository bound to the shell's session in an av shell, else over the factory routes. It hears every
// change of what the shell may reach for the shell's whole life, and drops the edits once their tab
// closes.
class DesktopWarningRulesShellFeature final : public DesktopShellFeature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWarningRulesShellFeature)

public:
    static inline const QString featureCode = QStringLiteral("warning_configuration");

    explicit DesktopWarningRulesShellFeature(DesktopShellState &state);
    ~DesktopWarningRulesShellFeature() override;

    // Registers the module and the page of the warning configuration.
    static void registerModule();

    void dispose() override;
    void accessChanged() override;
    void beforeTabsClose(const QStringList &tabIds) override;

    DesktopWarningRuleController *controller() const { return m_controller; }
    // "warning_configuration", or "av_warning_configuration" in an av shell: the feature and its tab.
    const QString &domainCode() const { return m_code; }

private:
    QString m_code;
    DesktopWarningRuleController *m_controller = nullptr;
    // The rights last passed on (read, edit); none before the first.
    std::optional<std::pair<bool, bool>> m_rights;
    bool m_disposed = false;
};
