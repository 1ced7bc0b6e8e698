/*
 * Shows the warning rules held by a controller as an editable table inside a form frame and turns
 * the user's actions into controller calls. Data runs in a loop: a control calls updateRule or a
 * request method, the controller changes its state, and its changed signal runs refresh, which
 * rewrites the widgets. Save, refresh and package switch are coroutines; they hold guarded
 * pointers because page or controller may be gone when an await returns. m_asking locks editing
 * while the discard question is open. Table rows are tied to rules by integer keys, which keyOf
 * must hand out before indexOfKey can resolve them.
 */
#include "features/warning_rules/pages/desktop_warning_rule_page.h"

#include "core/async/ignoring_failure.h"
#include "features/warning_rules/desktop_warning_rule_controller.h"
#include "kit/dialogs/desktop_confirmation.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_state_stack.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_action_bar.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_form_line_items.h"
#include "kit/forms/desktop_number_stepper.h"
#include "kit/forms/desktop_switch.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_content_tabs.h"
#include "kit/layout/desktop_tag.h"
#include "kit/select/desktop_option_select.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"
#include "shell/forms/desktop_form_page_base.h"

#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

namespace {

const QString warningRuleStem = QStringLiteral("warning-rule");
const QString warningRuleTenantTab = QStringLiteral("tenant");
const QString warningRuleTemplateTab = QStringLiteral("template");
const QString warningRuleSaveLabel = QStringLiteral("保存");

// Each label is paired with one tone, so refresh can compare the label alone to tell whether a tag
// is out of date.
struct WarningRuleSourceTag
{
    QString label;
    DesktopTagTone tone;
};

WarningRuleSourceTag warningRuleSourceTag(const QString &sourceType)
{
    if (sourceType == QLatin1String("default")) {
        return {QStringLiteral("代码默认"), DesktopTagTone::Primary};
    }
    if (sourceType == QLatin1String("system_template")) {
        return {QStringLiteral("系统模板"), DesktopTagTone::Info};
    }
    if (sourceType == QLatin1String("package_template")) {
        return {QStringLiteral("套餐模板"), DesktopTagTone::Warning};
    }
    if (sourceType == QLatin1String("tenant_config")) {
        return {QStringLiteral("租户覆盖"), DesktopTagTone::Success};
    }
    // Reached for an unknown source as well as for an empty one, which is what a rule holds when
    // the service sent none.
    return {QStringLiteral("默认"), DesktopTagTone::Primary};
}

QProgressBar *warningRuleProgress(const QString &name)
{
    auto *progress = new QProgressBar;
    progress->setObjectName(name);
    // A range of 0 to 0 puts a QProgressBar into its busy animation, as there is no measurable
    // progress to show.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedHeight(4);
    progress->hide();
    return progress;
}

DesktopErrorNotice *warningRuleError(const QString &name)
{
    auto *notice = new DesktopErrorNotice;
    notice->setObjectName(name);
    notice->hide();
    return notice;
}

// Shows the failure with its retry, the retry refused while `retryable` is false.
void showWarningRuleError(DesktopErrorNotice *notice, const std::optional<QString> &error, bool retryable,
                          std::function<void()> retry)
{
    // Without an error the notice is hidden and its old text and retry handler stay in place until
    // the next failure.
    notice->setVisible(bool(error));
    if (!error) {
        return;
    }
    // refresh runs on each controller change, so an unchanged message is not set again.
    if (notice->message() != *error) {
        notice->setMessage(*error);
    }
    notice->setOnRetry(std::move(retry));
    // The retry button is reached by object name; if the notice has none, the state is simply not
    // applied.
    if (auto *button = notice->findChild<DesktopButton *>(QStringLiteral("desktop-error-notice-retry"))) {
        button->setActive(retryable);
    }
}

} // namespace

DesktopWarningRulePage::DesktopWarningRulePage(DesktopWarningRuleController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("warning-rule-page"));
    DesktopFormFrameSpec spec;
    spec.names = DesktopFormFrameNames::of(warningRuleStem);
    spec.headerTitle = QStringLiteral("预警配置");
    spec.headerSubtitle = QStringLiteral("按预警类型设置是否提醒及提醒阈值");
    spec.submitLabel = warningRuleSaveLabel;
    spec.cancelLabel = QStringLiteral("刷新");
    spec.tabPanelPadding = QMargins(24, 20, 24, 20);
    // buildForm creates the tabs, select, notices and table that refresh writes to, so it has to
    // run before the refresh call at the end of the constructor.
    spec.form = buildForm();
    spec.onSubmit = [this] { requestSave(); };
    spec.onCancel = [this] { requestRefresh(); };
    const DesktopGuardedFormPageFrame guarded =
        makeDesktopGuardedFormPageFrame(this, std::move(spec), QStringLiteral("warning-rule-no-access"));
    m_frame = guarded.frame;
    m_access = guarded.access;
    m_frame->actionBar()->cancelButton()->setIconName(QStringLiteral("refresh"));
    m_frame->actionBar()->submitButton()->setIconName(QStringLiteral("check"));

    // A null controller is allowed: nothing is connected and refresh shows the "not readable"
    // message instead of the form.
    if (m_controller) {
        connect(m_controller, &ChangeNotifier::changed, this, &DesktopWarningRulePage::refresh);
    }
    QPointer<DesktopWarningRulePage> self(this);
    // Queued to the event loop, so loading begins after the constructor has returned. The
    // controller is tested when the timer fires, since it may have been destroyed by then.
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_controller) {
            ignoringFailure(self->m_controller->ensureLoaded());
        }
    });
    refresh();
}

DesktopWarningRulePage::~DesktopWarningRulePage()
{
    // QObject drops connections in its own destructor, which runs after this class's members are
    // destroyed. Cutting them here keeps a late changed signal from reaching refresh with m_rules
    // already gone.
    if (m_controller) {
        disconnect(m_controller, nullptr, this, nullptr);
    }
}

// Builds the widgets once, without rule data; refresh fills them later. Widgets created without a
// parent are owned by the form once the layout takes them in.
QWidget *DesktopWarningRulePage::buildForm()
{
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("warning-rule-panel"));
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    m_tabs = new DesktopContentTabs;
    m_tabs->setObjectName(QStringLiteral("warning-rule-tabs"));
    m_tabs->setTabs({{warningRuleTenantTab, QStringLiteral("当前租户规则")},
                     {warningRuleTemplateTab, QStringLiteral("套餐模板规则")}});
    layout->addWidget(m_tabs);

    DesktopOptionSelectTexts texts;
    texts.placeholder = QStringLiteral("请选择套餐");
    m_package = new DesktopOptionSelect<QString>(
        QStringLiteral("warning-rule-package"), [this](const QString &id) { return packageLabel(id); },
        [](const QString &id) { return id; }, texts);
    m_package->setObjectName(QStringLiteral("warning-rule-package"));
    m_package->setSearchable(true);
    m_package->setFixedWidth(280);
    m_package->setOnChanged([this](const QString &id) { requestPackage(id); });
    // refresh shows or hides this toolbar through m_package->parentWidget(), so the select has to
    // stay a direct child of it.
    auto *toolbar = new QWidget;
    toolbar->setObjectName(QStringLiteral("warning-rule-toolbar"));
    auto *toolbarLayout = new QHBoxLayout(toolbar);
    toolbarLayout->setContentsMargins(0, 0, 0, 0);
    toolbarLayout->setSpacing(12);
    auto *packageLabelText = new QLabel(QStringLiteral("套餐"));
    packageLabelText->setObjectName(QStringLiteral("warning-rule-package-label"));
    toolbarLayout->addWidget(packageLabelText);
    toolbarLayout->addWidget(m_package);
    toolbarLayout->addStretch();
    layout->addWidget(toolbar);

    m_packagesProgress = warningRuleProgress(QStringLiteral("warning-rule-packages-progress"));
    layout->addWidget(m_packagesProgress);
    m_packagesError = warningRuleError(QStringLiteral("warning-rule-packages-error"));
    layout->addWidget(m_packagesError);
    m_rulesProgress = warningRuleProgress(QStringLiteral("warning-rule-progress"));
    layout->addWidget(m_rulesProgress);
    m_rulesError = warningRuleError(QStringLiteral("warning-rule-error"));
    layout->addWidget(m_rulesError);

    DesktopFormLineItemsOptions options;
    options.tableName = QStringLiteral("warning-rule-table");
    options.fixedRows = true;
    options.emptyText = QStringLiteral("暂无预警规则");
    options.columns = {{QStringLiteral("序号"), 56}, {QStringLiteral("预警类型"), 220, Qt::AlignLeft},
                       {QStringLiteral("启用"), 90}, {QStringLiteral("提醒阈值"), 180},
                       {QStringLiteral("单位"), 90}, {QStringLiteral("生效来源"), 120}};
    // The widgets are listed in the order of the six columns above. The tag of RuleCells is left
    // out because it sits inside the source cell. The last two callbacks do nothing, as the rows
    // come from the keys that refresh passes to show().
    m_rules = std::make_unique<DesktopFormLineItems<RuleCells>>(
        std::move(options), [this](int key) { return makeCells(key); },
        [](const RuleCells &cells) {
            return QList<QWidget *>{cells.number,    cells.name, cells.enabled,
                                    cells.threshold, cells.unit, cells.source};
        },
        [] {}, [](int) {});
    layout->addWidget(m_rules->widget());
    return form;
}

// Creates the widgets of one row; names, values and enabled states are written by the fill
// callback in refresh. The key is part of each object name, so names differ between rows.
DesktopWarningRulePage::RuleCells DesktopWarningRulePage::makeCells(int key)
{
    const QString suffix = QString::number(key);
    RuleCells cells;
    cells.number = desktopLineItemTextCell(QStringLiteral("warning-rule-number-") + suffix);
    cells.name = desktopLineItemTextCell(QStringLiteral("warning-rule-name-") + suffix);
    cells.name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    cells.enabled = new DesktopSwitch(QString(), false);
    cells.enabled->setObjectName(QStringLiteral("warning-rule-enabled-") + suffix);
    DesktopNumberStepperOptions options;
    // A resolved index also proves that the controller exists, because indexOfKey returns -1
    // without one. The subject is read only when the row is created.
    if (const int index = indexOfKey(key); index >= 0) {
        // The step buttons' tips name the rule ("增加…提醒阈值").
        options.subject =
            m_controller->activeState().drafts.at(index).rule().warningName + QStringLiteral("提醒阈值");
    }
    options.decimals = 0;
    // Shares the limit with the draft's validationError, so the stepper's maximum and the
    // validation agree: 999 passes, 1000 does not.
    options.max = DesktopWarningRuleDraft::maxThreshold;
    options.width = 150;
    cells.threshold = new DesktopNumberStepper(options);
    cells.threshold->setObjectName(QStringLiteral("warning-rule-threshold-") + suffix);
    cells.threshold->setInputKey(QStringLiteral("warning-rule-threshold-input-") + suffix);
    // The handler captures the key and looks up the index when it fires, because the position of a
    // rule may change between loads. It sends the threshold alone and leaves the switch value as
    // nullopt.
    connect(cells.threshold, &DesktopNumberStepper::changed, this, [this, key](const QString &text) {
        if (const int index = indexOfKey(key); index >= 0) {
            updateRule(index, std::nullopt, text);
        }
    });
    cells.enabled->setOnChanged([this, key](bool value) {
        if (const int index = indexOfKey(key); index >= 0) {
            updateRule(index, value, std::nullopt);
        }
    });
    cells.unit = desktopLineItemTextCell(QStringLiteral("warning-rule-unit-") + suffix);
    // An empty holder: the source tag is added by refresh, which can replace it without rebuilding
    // the row.
    cells.source = new QWidget;
    cells.source->setObjectName(QStringLiteral("warning-rule-source-") + suffix);
    auto *sourceLayout = new QHBoxLayout(cells.source);
    sourceLayout->setContentsMargins(0, 0, 0, 0);
    sourceLayout->setAlignment(Qt::AlignCenter);
    return cells;
}

// Builds a key from tab, package and type, and needs a non-null controller. With package id "7",
// type "a" on the tenant tab gives "false-7-a" and takes key 0; the template tab gives "true-7-a"
// and takes key 1. Returning to the first combination yields 0 again.
int DesktopWarningRulePage::keyOf(const QString &warningType)
{
    const DesktopWarningRuleController &controller = *m_controller;
    const QString composite = (controller.templateTab() ? QStringLiteral("true") : QStringLiteral("false")) +
                              QLatin1Char('-') + controller.packageId() + QLatin1Char('-') + warningType;
    auto found = m_keys.find(composite);
    if (found == m_keys.end()) {
        found = m_keys.insert(composite, m_nextKey);
        // The reverse map is what indexOfKey reads. Filling it does not touch m_keys, so the
        // iterator in found stays valid.
        m_typesOfKeys.insert(m_nextKey, warningType);
        ++m_nextKey;
    }
    return *found;
}

// Finds the current position of a key's warning type among the drafts of the shown tab. The result
// is -1 when the controller is gone, the key is unknown or the tab holds no such rule, and callers
// must test for it before indexing.
int DesktopWarningRulePage::indexOfKey(int key) const
{
    if (!m_controller || !m_typesOfKeys.contains(key)) {
        return -1;
    }
    const QString type = m_typesOfKeys.value(key);
    const QList<DesktopWarningRuleDraft> &drafts = m_controller->activeState().drafts;
    for (qsizetype i = 0; i < drafts.size(); ++i) {
        if (drafts.at(i).rule().warningType == type) {
            return int(i);
        }
    }
    return -1;
}

QString DesktopWarningRulePage::packageLabel(const QString &id) const
{
    // The default template is named before the package list is consulted, so its label works
    // without a controller or loaded packages.
    if (id == DesktopWarningPackage::systemDefaultId) {
        return QStringLiteral("系统默认模板");
    }
    if (m_controller) {
        for (const DesktopWarningPackage &package : m_controller->packages()) {
            // A package with an empty name is passed over and ends at the same fallback as an
            // unknown id.
            if (package.packageId == id && !package.packageName.isEmpty()) {
                return package.packageName;
            }
        }
    }
    return QStringLiteral("未命名套餐");
}

// Rewrites the whole page from the controller's state plus m_asking. It runs on each controller
// change and is called directly where m_asking changes, since the controller does not signal that.
void DesktopWarningRulePage::refresh()
{
    const bool readable = m_controller && m_controller->canRead();
    if (!readable) {
        m_access->showMessage(QStringLiteral("当前不可读取预警配置"), QStringLiteral("inbox"));
        // The tab marks are still updated when the form is not readable, so a busy or changed mark
        // does not stay behind.
        markTab();
        return;
    }
    m_access->showBody();
    const DesktopWarningRuleController &controller = *m_controller;
    const DesktopWarningRuleState &state = controller.activeState();
    const bool saving = controller.saving();
    // An open discard question locks the rows, so the drafts being asked about cannot be edited
    // from the table meanwhile.
    const bool editable = controller.editable() && !m_asking;
    const bool templateTab = controller.templateTab();

    m_tabs->setSelected(templateTab ? warningRuleTemplateTab : warningRuleTenantTab);
    // While a save runs the tabs have no selection handler, so a click does not reach requestTab.
    if (saving) {
        m_tabs->setOnSelected({});
    } else {
        m_tabs->setOnSelected([this](const QString &value) { requestTab(value == warningRuleTemplateTab); });
    }

    m_package->parentWidget()->setVisible(templateTab);
    // The default template heads the list, so there is a choice even before any package is loaded.
    QList<QString> choices{DesktopWarningPackage::systemDefaultId};
    for (const DesktopWarningPackage &package : controller.packages()) {
        choices.append(package.packageId);
    }
    m_package->show(choices, controller.packageId(), saving || m_asking, controller.packagesLoading());
    m_packagesProgress->setVisible(templateTab && controller.packagesLoading());
    // Applies to both notices: retrying the package list is refused too while the rules of the
    // shown tab load.
    const bool retryable = !saving && !state.loading;
    // On the tenant tab the notice is given no error and hides, even if the controller still holds
    // one from loading packages.
    showWarningRuleError(m_packagesError, templateTab ? controller.packagesError() : std::nullopt, retryable,
                         [this] {
                             // The saving state is tested again at the click, which may come after
                             // the state this refresh has drawn.
                             if (m_controller && !m_controller->saving()) {
                                 ignoringFailure(m_controller->loadPackages());
                             }
                         });
    m_frame->setErrorNotice(controller.saveError());
    m_rulesProgress->setVisible(state.loading);
    showWarningRuleError(m_rulesError, state.error, retryable, [this] { requestRefresh(); });

    // Keys are made before show() because its fill callback resolves them through indexOfKey,
    // which knows only registered keys.
    QList<int> keys;
    for (const DesktopWarningRuleDraft &draft : state.drafts) {
        keys.append(keyOf(draft.rule().warningType));
    }
    // Loading is tested first, so a reload after a failure reads as loading rather than failed.
    m_rules->setEmptyText(state.loading  ? QStringLiteral("正在加载预警规则")
                          : !state.error ? QStringLiteral("暂无预警规则")
                                         : QStringLiteral("预警规则加载失败"));
    m_rules->show(keys, editable, {}, [this, &state, editable](int key, RuleCells &cells) {
        const int index = indexOfKey(key);
        if (index < 0) {
            return;
        }
        const DesktopWarningRuleDraft &draft = state.drafts.at(index);
        const DesktopWarningRule &rule = draft.rule();
        setDesktopCellText(cells.number, QString::number(index + 1));
        setDesktopCellText(cells.name, rule.warningName);
        cells.enabled->setAccessibleName(rule.warningName + QStringLiteral("启用"));
        cells.enabled->setValue(draft.enabled());
        // Replaces the handler from makeCells: a locked row gets an empty function, an editable
        // one gets the update again.
        cells.enabled->setOnChanged(editable ? std::function<void(bool)>([this, key](bool value) {
            if (const int at = indexOfKey(key); at >= 0) {
                updateRule(at, value, std::nullopt);
            }
        })
                                             : std::function<void(bool)>());
        cells.threshold->input()->setAccessibleName(rule.warningName + QStringLiteral("提醒阈值"));
        // A rule with unit "none" has no threshold to edit even when enabled, and switching a rule
        // off locks its threshold while the typed text is kept in the draft.
        const bool thresholdEditable = editable && draft.enabled() && rule.hasThreshold();
        // When the field already shows the draft's text, as while typing, it is not written again.
        if (cells.threshold->text() != draft.threshold()) {
            setDesktopCellText(cells.threshold->input(), draft.threshold());
        }
        cells.threshold->setStepperEnabled(thresholdEditable);
        cells.threshold->input()->setReadOnly(!thresholdEditable);
        cells.threshold->setEnabled(thresholdEditable);
        setDesktopCellText(cells.unit, rule.offsetUnitLabel);
        const WarningRuleSourceTag tag = warningRuleSourceTag(rule.sourceType);
        // The tag is null on the first pass and is rebuilt only when its label changes, for
        // example from "套餐模板" to "租户覆盖". Deleting a widget also removes it from its layout, so the
        // new one takes its place.
        if (!cells.tag || cells.tag->label() != tag.label) {
            delete cells.tag;
            cells.tag = DesktopTag::web(tag.label, tag.tone, true);
            cells.tag->setObjectName(QStringLiteral("warning-rule-source-tag-") + QString::number(key));
            cells.source->layout()->addWidget(cells.tag);
        }
    });

    DesktopFormActionBar *bar = m_frame->actionBar();
    bar->submitButton()->setVisible(controller.canEdit());
    bar->setSubmitLabel(saving ? QStringLiteral("保存中") : warningRuleSaveLabel);
    m_frame->setBusy(saving, editable, false);
    // The same conditions stop runRefresh, so the button is inactive whenever a click would have
    // no effect.
    bar->cancelButton()->setActive(!saving && !state.loading && !m_asking);
    markTab();
}

// Queues one update of the workspace tab's marks. Further calls before it runs are dropped, which
// loses nothing because the state is read when the timer fires: three refreshes in a row give one
// update.
void DesktopWarningRulePage::markTab()
{
    if (m_markScheduled) {
        return;
    }
    // After the frame, as the page shows the controller's state.
    m_markScheduled = true;
    QPointer<DesktopWarningRulePage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) {
            return;
        }
        // Cleared before marking, so a refresh set off by the marks can queue a new update.
        self->m_markScheduled = false;
        const DesktopWarningRuleController *controller = self->m_controller;
        // With the controller gone or disposed, the tab is marked neither busy nor changed.
        const bool live = controller && !controller->isDisposed();
        DesktopWorkspaceEditScope::markBusy(self, live && controller->saving());
        if (live && controller->dirty()) {
            DesktopWorkspaceEditScope::markChanged(self);
        } else {
            DesktopWorkspaceEditScope::markSaved(self);
        }
    });
}

// Passes one edit to the controller and marks the tab at once instead of waiting for the queued
// markTab. A nullopt argument stands for the field that was not touched.
void DesktopWarningRulePage::updateRule(int index, std::optional<bool> enabled,
                                        std::optional<QString> threshold)
{
    if (!m_controller || m_asking) {
        return;
    }
    m_controller->update(index, enabled, std::move(threshold));
    // An edit taken back clears the mark: with a loaded value of 7, typing 8 and then 7 is clean
    // again, whereas "07" still counts as a change.
    if (m_controller->dirty()) {
        DesktopWorkspaceEditScope::markChanged(this);
    } else {
        DesktopWorkspaceEditScope::markSaved(this);
    }
}

void DesktopWarningRulePage::requestSave()
{
    // The coroutine is static and takes a guarded pointer, so it can outlive the page while it
    // waits and notice that afterwards.
    ignoringFailure(runSave(QPointer<DesktopWarningRulePage>(this)));
}

void DesktopWarningRulePage::requestRefresh()
{
    ignoringFailure(runRefresh(QPointer<DesktopWarningRulePage>(this)));
}

void DesktopWarningRulePage::requestTab(bool templateTab)
{
    // Each tab keeps its drafts: no question.
    if (m_controller && !m_asking) {
        ignoringFailure(m_controller->selectTab(templateTab));
    }
}

void DesktopWarningRulePage::requestPackage(const QString &id)
{
    ignoringFailure(runPackage(QPointer<DesktopWarningRulePage>(this), id));
}

// Tells whether the caller may go on. A clean shown tab gives true without a dialog; edits on the
// other tab are not considered. Page and controller must be alive on entry, which the callers
// check just before.
QCoro::Task<bool> DesktopWarningRulePage::askDiscard(QPointer<DesktopWarningRulePage> self, QString action)
{
    if (!self->m_controller->activeState().dirty()) {
        co_return true;
    }
    // Set before refresh, which reads it to lock the table, the package select and the refresh
    // button.
    self->m_asking = true;
    self->refresh();
    DesktopConfirmation question;
    question.name = QStringLiteral("warning-rule-discard-dialog");
    question.title = QStringLiteral("放弃未保存的修改？");
    question.message = action + QStringLiteral("会丢失当前规则的未保存修改。");
    question.confirmLabel = QStringLiteral("放弃修改并继续");
    question.tone = DesktopModalActionTone::Danger;
    const bool confirmed = co_await askDesktopConfirmation(self, question);
    // The page may have been destroyed while the dialog was open. The answer is returned even
    // then, so callers test their pointers again.
    if (self) {
        self->m_asking = false;
        self->refresh();
    }
    co_return confirmed;
}

// Saves through the controller and reports the result in a toast. Nothing is started while a
// discard question is open.
QCoro::Task<void> DesktopWarningRulePage::runSave(QPointer<DesktopWarningRulePage> self)
{
    QPointer<DesktopWarningRuleController> controller = self->m_controller;
    if (!controller || self->m_asking) {
        co_return;
    }
    DesktopWorkspaceEditScope::markBusy(self, true);
    bool saved = false;
    // An exception leaves saved at false and goes no further, so the busy mark below is still
    // taken back.
    try {
        saved = co_await controller->save();
    } catch (...) {
    }
    if (!self) {
        co_return;
    }
    DesktopWorkspaceEditScope::markBusy(self, false);
    // If the controller is gone or the read right was lost during the save, the result is not
    // announced.
    if (!controller || !controller->canRead()) {
        co_return;
    }
    if (saved) {
        // A save that returns false without a saveError ends silently.
        DesktopToast::showSuccess(self, QStringLiteral("保存成功"));
    } else if (controller->saveError()) {
        DesktopToast::showError(self, *controller->saveError());
    }
}

// Reloads the rules after the user agrees to lose the edits of the shown tab; refused during a
// save, a load or an open question.
QCoro::Task<void> DesktopWarningRulePage::runRefresh(QPointer<DesktopWarningRulePage> self)
{
    QPointer<DesktopWarningRuleController> controller = self->m_controller;
    if (!controller || self->m_asking || controller->saving() || controller->activeState().loading) {
        co_return;
    }
    const bool confirmed = co_await askDiscard(self, QStringLiteral("刷新"));
    // Everything checked before the question may have changed while it was open, so page,
    // controller and read right are tested again.
    if (confirmed && self && controller && controller->canRead()) {
        co_await controller->load(true);
    }
}

// The id is taken by value because the coroutine goes on after requestPackage, and the reference
// passed to it, have ended. Choosing the current package again does nothing, so no question
// appears.
QCoro::Task<void> DesktopWarningRulePage::runPackage(QPointer<DesktopWarningRulePage> self, QString id)
{
    QPointer<DesktopWarningRuleController> controller = self->m_controller;
    if (!controller || self->m_asking || id == controller->packageId()) {
        co_return;
    }
    // The select shows the controller's package until the change is made.
    self->refresh();
    const bool confirmed = co_await askDiscard(self, QStringLiteral("切换套餐"));
    if (confirmed && self && controller && controller->canRead()) {
        co_await controller->selectPackage(id);
    }
}
