#pragma once

#include "core/change_notifier.h"
#include "features/labor/desktop_labor_rule_records.h"
#include "features/labor/desktop_labor_rule_repository.h"

#include <QCoro/QCoroTask>

#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>

// The rule editor's state: the rule loaded, the draft being edited, the load and the publish, and the
// message of the last failure. Every load, publish, suspend and dispose takes a new request number; a
// result whose number is no longer the latest is dropped. After a publish whose reload failed the
// form stays read-only (refresh pending) until a load succeeds. The rights are asked at every use.
class DesktopLaborRuleController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopLaborRuleController)

public:
    using Check = std::function<bool()>;

    DesktopLaborRuleController(Check canPublish, Check canRead,
                               std::shared_ptr<DesktopLaborRuleRepository> repository,
                               QObject *parent = nullptr);
    ~DesktopLaborRuleController() override;

    const std::optional<DesktopLaborRule> &rule() const { return m_rule; }
    const DesktopLaborRuleDraft &draft() const { return m_draft; }
    bool isLoading() const { return m_loading; }
    bool isPublishing() const { return m_publishing; }
    bool isRefreshPending() const { return m_refreshPending; }
    // The failure text of a load or publish (the list text form), or a validation text alone.
    const std::optional<QString> &message() const { return m_message; }
    // Raised whenever the draft is replaced from outside the page (a load, a suspend), so the page
    // fills its inputs again.
    int revision() const { return m_revision; }

    bool canRead() const;
    bool canPublish() const;
    // Not disposed, both rights held, a rule loaded, and no load, publish or pending refresh.
    bool isEditable() const;
    // A rule is loaded and the draft's fingerprint differs from the loaded rule's.
    bool isDirty() const;

    // Nothing while disposed, without the read right, or while a load or publish runs.
    QCoro::Task<void> load();
    // Only while editable; clears the message.
    void change(DesktopLaborRuleDraft draft);
    // Whether the draft was published: false without doing anything when not editable, with the
    // validation text as the message when the draft is invalid, and when a newer request or the read
    // right went meanwhile (no message then, although the service may have stored the version).
    QCoro::Task<bool> publish();
    // Drops whatever is in flight, the rule and the draft (back to the default), for a page that may
    // no longer be read.
    void suspend();
    void dispose() override;

private:
    bool isCurrent(quint64 request) const;
    static QCoro::Task<void> runLoad(QPointer<DesktopLaborRuleController> self);
    static QCoro::Task<bool> runPublish(QPointer<DesktopLaborRuleController> self);

    Check m_canPublish;
    Check m_canRead;
    std::shared_ptr<DesktopLaborRuleRepository> m_repository;
    std::optional<DesktopLaborRule> m_rule;
    DesktopLaborRuleDraft m_draft;
    bool m_loading = false;
    bool m_publishing = false;
    bool m_refreshPending = false;
    std::optional<QString> m_message;
    int m_revision = 0;
    quint64 m_request = 0;
};
