#pragma once

#include "features/labor/desktop_labor_rule_controller.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class DesktopFormFrame;
class DesktopNumberStepper;
class DesktopStateStack;
class DesktopTextInput;
class QLabel;
class QProgressBar;
template <typename T>
class DesktopOptionSelect;
template <typename Cells>
class DesktopFormLineItems;

// The labour calculation rule editor (用工核算规则) on a workspace tab, over the form frame: the current
// version, the minutes of one normal and one overtime shift, the pay periods as line items, "发布新版本"
// after a confirmation and "恢复当前规则". Without the read right it shows only a notice and the
// controller is suspended. The rights are asked afresh at every use; the tab is marked changed while
// the draft's fingerprint differs from the loaded rule's and busy while a publish or a question runs.
class DesktopLaborRulePage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopLaborRulePage)

public:
    using Check = std::function<bool()>;

    // The page owns its controller over the repository; the first load starts after the first frame.
    DesktopLaborRulePage(std::shared_ptr<DesktopLaborRuleRepository> repository, Check canRead,
                         Check canPublish, QWidget *parent = nullptr);
    ~DesktopLaborRulePage() override;

    DesktopLaborRuleController *controller() const { return m_controller; }
    DesktopFormFrame *frame() const { return m_frame; }
    const std::optional<QString> &notice() const { return m_notice; }
    bool isConfirming() const { return m_confirming; }
    // Shows the rights as they stand now (the shell calls it when they may have changed): without the
    // read right the controller is suspended after the frame.
    void refreshAccess();

    // What the buttons do.
    void requestPublish();
    void requestRestore();
    // What the inputs do: the minutes as typed, a period's type or times, a row added or removed.
    void setNormalMinutes(const QString &text);
    void setOvertimeMinutes(const QString &text);
    void setPeriodType(int index, const QString &type);
    void setPeriodStart(int index, const QString &time);
    void setPeriodEnd(int index, const QString &time);
    void addPeriod();
    void removePeriod(int index);

private:
    struct PeriodCells
    {
        DesktopOptionSelect<QString> *type = nullptr;
        DesktopTextInput *start = nullptr;
        QLabel *to = nullptr;
        DesktopTextInput *end = nullptr;
    };

    QWidget *buildForm();
    PeriodCells makeCells(int key);
    int indexOfKey(int key) const;
    void onControllerChanged();
    void refresh();
    // The frame, or only the notice without the read right.
    void showAccess(bool readable);
    void changeDraft(DesktopLaborRuleDraft draft);
    DesktopLaborRuleDraft draftFromInputs() const;
    static QCoro::Task<void> runPublish(QPointer<DesktopLaborRulePage> self);
    static QCoro::Task<void> runRestore(QPointer<DesktopLaborRulePage> self);

    Check m_canRead;
    Check m_canPublish;
    DesktopLaborRuleController *m_controller;
    DesktopFormFrame *m_frame = nullptr;
    DesktopStateStack *m_states = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
    DesktopNumberStepper *m_normal = nullptr;
    DesktopNumberStepper *m_overtime = nullptr;
    std::unique_ptr<DesktopFormLineItems<PeriodCells>> m_periods;
    QList<int> m_keys;
    int m_nextKey = 0;
    int m_seenRevision = -1;
    bool m_confirming = false;
    bool m_refreshing = false;
    bool m_suspendScheduled = false;
    std::optional<QString> m_notice;
};
