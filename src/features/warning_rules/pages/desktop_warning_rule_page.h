#pragma once

#include <QCoro/QCoroTask>

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class DesktopContentTabs;
class DesktopErrorNotice;
class DesktopFormFrame;
class DesktopNumberStepper;
class DesktopStateStack;
class DesktopSwitch;
class DesktopTag;
class DesktopWarningRuleController;
class QHBoxLayout;
class QLabel;
class QProgressBar;
template <typename T>
class DesktopOptionSelect;
template <typename Cells>
class DesktopFormLineItems;

// The warning configuration (预警配置) on its protected workspace tab, over the form frame: the
// tenant's current rules and a package template's rules as two tabs, each warning type switched on or
// off with its reminder threshold, the package select of the template tab, "刷新" and "保存" in the
// footer. Everything shown is read from the shell's controller, which outlives the page; the tab is
// marked changed while either tab holds an edit and busy while a save runs.
class DesktopWarningRulePage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWarningRulePage)

public:
    // The controller's first loads start after the first frame.
    explicit DesktopWarningRulePage(DesktopWarningRuleController *controller, QWidget *parent = nullptr);
    ~DesktopWarningRulePage() override;

    DesktopFormFrame *frame() const { return m_frame; }
    // A discard question is open.
    bool isAsking() const { return m_asking; }

    // What the controls do: a switch or threshold of the rule at `index` of the shown tab, the footer's
    // buttons, a tab, a package.
    void updateRule(int index, std::optional<bool> enabled, std::optional<QString> threshold);
    void requestSave();
    void requestRefresh();
    void requestTab(bool templateTab);
    void requestPackage(const QString &id);
    // How the package select names an option: "系统默认模板" for "0", the package's name, or "未命名套餐".
    QString packageLabel(const QString &id) const;

private:
    struct RuleCells
    {
        QLabel *number = nullptr;
        QLabel *name = nullptr;
        DesktopSwitch *enabled = nullptr;
        DesktopNumberStepper *threshold = nullptr;
        QLabel *unit = nullptr;
        QWidget *source = nullptr;
        DesktopTag *tag = nullptr;
    };

    QWidget *buildForm();
    RuleCells makeCells(int key);
    // The row key of a rule on the shown tab and package: fresh inputs for each tab and package.
    int keyOf(const QString &warningType);
    int indexOfKey(int key) const;
    void refresh();
    void markTab();
    static QCoro::Task<bool> askDiscard(QPointer<DesktopWarningRulePage> self, QString action);
    static QCoro::Task<void> runSave(QPointer<DesktopWarningRulePage> self);
    static QCoro::Task<void> runRefresh(QPointer<DesktopWarningRulePage> self);
    static QCoro::Task<void> runPackage(QPointer<DesktopWarningRulePage> self, QString id);

    QPointer<DesktopWarningRuleController> m_controller;
    DesktopStateStack *m_access = nullptr;
    DesktopFormFrame *m_frame = nullptr;
    DesktopContentTabs *m_tabs = nullptr;
    DesktopOptionSelect<QString> *m_package = nullptr;
    QProgressBar *m_packagesProgress = nullptr;
    DesktopErrorNotice *m_packagesError = nullptr;
    QProgressBar *m_rulesProgress = nullptr;
    DesktopErrorNotice *m_rulesError = nullptr;
    std::unique_ptr<DesktopFormLineItems<RuleCells>> m_rules;
    QHash<QString, int> m_keys;
    QHash<int, QString> m_typesOfKeys;
    int m_nextKey = 0;
    bool m_asking = false;
    bool m_markScheduled = false;
};
