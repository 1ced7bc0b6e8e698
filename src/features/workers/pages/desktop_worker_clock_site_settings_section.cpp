/*
 * Shows and edits the tenant's worker-app settings, working on a local copy of what the controller
 * loaded. Each controller signal first adopts a newly loaded revision into that copy and then
 * redraws every control from the copy and the controller's state. Edits go the other way: a
 * control writes to the copy, marks the edit scope and redraws, without touching the controller.
 * Saving sends the copy together with the current text inputs through a coroutine that outlives
 * the button press, so it checks after waiting that the section still exists.
 */
#include "features/workers/pages/desktop_worker_clock_site_settings_section.h"

#include "core/async/ignoring_failure.h"
#include "features/workers/desktop_worker_clock_site_controller.h"
#include "features/workers/pages/desktop_worker_clock_site_widgets.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_layout.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_switch.h"
#include "kit/forms/desktop_text_counter.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_tag.h"
#include "kit/select/desktop_segment_select.h"
#include "kit/style/desktop_palette.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

namespace {

const QString clockSettingsNoCapability = QStringLiteral("请先在租户套餐管理开启工人端打卡能力");

// Replaces the tag in its row when its text changes.
void clockSettingsShowTag(QWidget *row, DesktopTag *&tag, const QString &label, DesktopTagTone tone,
                          const QString &name)
{
    // Only the text is compared, so a new tone shows only when the label changes with it. Both
    // callers pick the two from the same condition.
    if (tag && tag->label() == label) {
        return;
    }
    // The cast is unchecked: `row` must already carry a horizontal box layout, as the constructor
    // gives `m_tagRow`.
    auto *layout = static_cast<QHBoxLayout *>(row->layout());
    DesktopTag *made = DesktopTag::web(label, tone, true);
    made->setObjectName(name);
    if (tag) {
        layout->replaceWidget(tag, made);
        delete tag;
    } else {
        layout->addWidget(made);
    }
    tag = made;
}

} // namespace

DesktopWorkerClockSiteSettingsSection::DesktopWorkerClockSiteSettingsSection(
    DesktopWorkerClockSiteController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("clock-config-section"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);

    m_tagRow = new QWidget;
    auto *tagLayout = new QHBoxLayout(m_tagRow);
    tagLayout->setContentsMargins(0, 0, 0, 0);
    tagLayout->setSpacing(8);
    QLabel *title =
        desktopWorkerClockSiteLabel(QStringLiteral("工人端开放设置"), QStringLiteral("clock-config-title"),
                                    DesktopPalette::primaryText, 15);
    title->setWordWrap(false);
    QFont titleFont = title->font();
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    tagLayout->addWidget(title);
    column->addWidget(m_tagRow);
    // Both tags are created before the stretch is added, which keeps them next to the title. Later
    // calls replace them in place. The starting texts equal the ones refresh() picks without the
    // capability, so in that case the first refresh leaves them alone.
    clockSettingsShowTag(m_tagRow, m_capabilityTag, QStringLiteral("套餐未开通"), DesktopTagTone::Warning,
                         QStringLiteral("clock-config-capability-tag"));
    clockSettingsShowTag(m_tagRow, m_openingTag, QStringLiteral("移动端未开放"), DesktopTagTone::Info,
                         QStringLiteral("clock-config-opening-tag"));
    tagLayout->addStretch(1);

    m_capabilityHint = desktopWorkerClockSiteLabel(
        clockSettingsNoCapability, QStringLiteral("clock-config-capability-hint"), DesktopPalette::warning);
    column->addWidget(m_capabilityHint);

    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("clock-config-progress"));
    // An empty range makes the bar a busy indicator, as the load reports no percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(3);
    column->addWidget(m_progress);

    m_loadError = new DesktopErrorNotice;
    m_loadError->setObjectName(QStringLiteral("clock-config-load-error"));
    // The retry callback holds a guarded pointer because the notice may still be pressed after the
    // controller is gone.
    QPointer<DesktopWorkerClockSiteController> held = controller;
    m_loadError->setOnRetry([held] {
        if (held) {
            ignoringFailure(held->loadConfig());
        }
    });
    column->addWidget(m_loadError);

    const DesktopFormLayout layout(true);
    // The order of the calls below matters: each appends its field to `m_switchFields`, and
    // placeSwitches() fills the grid in that order. The fields join no layout here.
    const auto makeSwitch = [this, &layout](const QString &name, const QString &label, const QString &off,
                                            const QString &on) {
        auto *made = new DesktopSwitch(label, false);
        made->setObjectName(name);
        made->setWords(off, on);
        DesktopFormField *field = layout.field(label, made, false);
        field->setObjectName(name + QStringLiteral("-field"));
        field->setMinimumHeight(32);
        m_switchFields.append(field);
        return made;
    };
    m_enabled = makeSwitch(QStringLiteral("clock-config-enabled"), QStringLiteral("开放工人端"),
                           QStringLiteral("关闭"), QStringLiteral("开放"));
    m_audit = makeSwitch(QStringLiteral("clock-config-require-audit"), QStringLiteral("进厂审核"),
                         QStringLiteral("免审"), QStringLiteral("需要"));
    m_project = makeSwitch(QStringLiteral("clock-config-require-project"), QStringLiteral("打卡选择项目"),
                           QStringLiteral("关闭"), QStringLiteral("开启"));
    auto *switches = new QWidget;
    switches->setObjectName(QStringLiteral("clock-config-switches"));
    m_switchGrid = new QGridLayout(switches);
    m_switchGrid->setContentsMargins(0, 0, 0, 0);
    m_switchGrid->setHorizontalSpacing(16);
    m_switchGrid->setVerticalSpacing(4);
    column->addWidget(switches);

    DesktopFormLayout::Field<DesktopSegmentSelect> status = layout.choice(
        QStringLiteral("clock-config-status"), QStringLiteral("配置状态"), false,
        {{QStringLiteral("0"), QStringLiteral("正常")}, {QStringLiteral("1"), QStringLiteral("停用")}},
        [this](const QString &value) {
            if (!editable()) {
                return;
            }
            // Runs before the assignment because it takes the old value and the new one;
            // afterwards the two would be equal.
            DesktopWorkspaceEditScope::markValueChanged(this, m_fields.status, value);
            m_fields.status = value;
            refresh();
        },
        true);
    m_status = status.control;
    column->addWidget(status.field);

    DesktopFormLayout::Field<DesktopReadonlyInput> factory =
        layout.readonly(QStringLiteral("clock-config-factory-name"), QStringLiteral("工厂名称"), false, {},
                        QStringLiteral("当前租户企业名称"), false, true);
    m_factoryName = factory.control;
    factory.field->setTip(QStringLiteral("与右上角当前租户企业名称同步；名称请在租户管理中修改。"));
    column->addWidget(factory.field);

    m_remark = desktopFormTextInput(
        QStringLiteral("clock-config-remark"), QStringLiteral("请输入备注"),
        [this](const QString &text) { m_fields.remark = text; }, 2);
    m_remarkCounter = new DesktopTextCounter(m_remark, 255);
    auto *remarkField = desktopWorkerClockSiteTopLabelled(layout, QStringLiteral("备注"), m_remarkCounter,
                                                          QStringLiteral("clock-config-remark-field"));
    column->addWidget(remarkField);

    m_save = new DesktopButton(QStringLiteral("保存设置"), DesktopButton::Variant::Filled);
    m_save->setObjectName(QStringLiteral("clock-config-save"));
    m_save->setOnPressed([this] { save(); });
    auto *saveRow = new QHBoxLayout;
    saveRow->setContentsMargins(96, 0, 0, 0);
    saveRow->addWidget(m_save);
    saveRow->addStretch(1);
    column->addLayout(saveRow);
    m_actionError =
        desktopWorkerClockSiteLabel({}, QStringLiteral("clock-config-action-error"), DesktopPalette::error);
    m_actionError->setContentsMargins(96, 0, 0, 0);
    column->addWidget(m_actionError);

    if (controller) {
        // adopt() comes first because refresh() draws from `m_fields`; the other way round, newly
        // loaded settings would show only at the next signal.
        connect(controller, &ChangeNotifier::changed, this, [this] {
            adopt();
            refresh();
        });
    }
    // Settings loaded before this section existed send no further signal, so they are taken over
    // here. placeSwitches() must also run once by hand, as the switch fields are not in the grid
    // yet.
    adopt();
    placeSwitches();
    refresh();
}

bool DesktopWorkerClockSiteSettingsSection::editable() const
{
    // A load error blocks editing even while an earlier config is still held. Any save the
    // controller reports through isSaving() blocks it too, not only a save of these settings.
    return m_controller && m_controller->canEdit() && m_controller->attendanceEnabled() &&
           m_controller->config() && !m_controller->isConfigLoading() && !m_controller->configError() &&
           !m_controller->isSaving();
}

DesktopWorkerFactoryConfig DesktopWorkerClockSiteSettingsSection::draft() const
{
    // Starts from the whole copy, so the switches, the status and any setting without a control
    // here are carried along. The two texts are read from their inputs.
    DesktopWorkerFactoryConfig made = m_fields;
    made.factoryName = m_factoryName->value();
    made.remark = m_remark->text();
    return made;
}

QString DesktopWorkerClockSiteSettingsSection::remarkCounterText() const
{
    return m_remarkCounter->counter()->text();
}

void DesktopWorkerClockSiteSettingsSection::clearSaveAttempt()
{
    m_saveAttempted = false;
    refresh();
}

void DesktopWorkerClockSiteSettingsSection::adopt()
{
    // Controller signals also arrive for other reasons than a load, so the revision decides. With
    // revision 3 adopted, a signal still at 3 returns here and keeps unsaved edits; one at 4
    // overwrites them.
    if (!m_controller || !m_controller->config() || m_controller->configRevision() == m_adoptedRevision) {
        return;
    }
    m_adoptedRevision = m_controller->configRevision();
    m_fields = *m_controller->config();
    m_factoryName->setValue(m_fields.factoryName);
    m_remark->setText(m_fields.remark);
    m_remarkCounter->refresh();
}

// The member pointer names the setting to write, so one method serves all three switches. The
// guard is asked again at the time of the toggle, since the state may have changed after the
// handler was bound.
void DesktopWorkerClockSiteSettingsSection::setSwitch(bool DesktopWorkerFactoryConfig::*field, bool value)
{
    if (!editable()) {
        return;
    }
    DesktopWorkspaceEditScope::markValueChanged(this, m_fields.*field, value);
    m_fields.*field = value;
    refresh();
}

// Derives everything shown from `m_fields` and the controller, and can be run any number of times.
// Code that changes `m_fields` or `m_saveAttempted` has to call it for the change to show.
void DesktopWorkerClockSiteSettingsSection::refresh()
{
    const bool capability = m_controller && m_controller->attendanceEnabled();
    clockSettingsShowTag(m_tagRow, m_capabilityTag,
                         capability ? QStringLiteral("套餐已开通") : QStringLiteral("套餐未开通"),
                         capability ? DesktopTagTone::Success : DesktopTagTone::Warning,
                         QStringLiteral("clock-config-capability-tag"));
    // All three conditions must hold: with the capability on and the switch on, status "1" still
    // gives the not-open tag.
    const bool open = capability && m_fields.enabled && m_fields.status == QLatin1String("0");
    clockSettingsShowTag(
        m_tagRow, m_openingTag, open ? QStringLiteral("移动端已开放") : QStringLiteral("移动端未开放"),
        open ? DesktopTagTone::Success : DesktopTagTone::Info, QStringLiteral("clock-config-opening-tag"));
    m_capabilityHint->setVisible(!capability);
    m_progress->setVisible(m_controller && m_controller->isConfigLoading());
    const std::optional<QString> loadError = m_controller ? m_controller->configError() : std::nullopt;
    if (loadError) {
        m_loadError->setMessage(*loadError);
    }
    m_loadError->setVisible(bool(loadError));

    const bool canChange = editable();
    // Writes the stored value back to the switch. When editing is barred the handler is removed,
    // so a toggle does not reach setSwitch().
    const auto bind = [this, canChange](DesktopSwitch *toggle, bool DesktopWorkerFactoryConfig::*field) {
        toggle->setValue(m_fields.*field);
        if (canChange) {
            toggle->setOnChanged([this, field](bool value) { setSwitch(field, value); });
        } else {
            toggle->setOnChanged(nullptr);
        }
    };
    bind(m_enabled, &DesktopWorkerFactoryConfig::enabled);
    bind(m_audit, &DesktopWorkerFactoryConfig::requireAudit);
    bind(m_project, &DesktopWorkerFactoryConfig::requireProject);
    m_status->setValue(m_fields.status);
    m_status->setSelectEnabled(canChange);
    m_remark->setReadOnly(!canChange);

    // Visibility follows the permission alone, while activity follows editable(). An editor
    // therefore still sees the button, inactive, during a load or a save.
    const bool mayEdit = m_controller && m_controller->canEdit();
    m_save->setVisible(mayEdit);
    // Asks for a save of these settings only, so another save through the same controller disables
    // the button but leaves its text unchanged.
    const bool saving = m_controller && m_controller->isSavingConfig();
    m_save->setText(saving ? QStringLiteral("保存中…") : QStringLiteral("保存设置"));
    m_save->setActive(canChange);
    // The controller's error may come from another action, so it is read only after a save was
    // tried here.
    const std::optional<QString> actionError =
        m_saveAttempted && m_controller ? m_controller->actionError() : std::nullopt;
    m_actionError->setText(actionError.value_or(QString()));
    m_actionError->setVisible(bool(actionError));
}

void DesktopWorkerClockSiteSettingsSection::placeSwitches()
{
    const int w = width();
    // For example, a width of 1200 gives 3 to a row, 660 gives 2 and 659 gives 1.
    const int perRow = w >= 1000 ? 3 : (w >= 660 ? 2 : 1);
    // Most resizes stay within one band and stop here. `m_perRow` starts at 0, which no width
    // yields, so the first call always places the fields.
    if (perRow == m_perRow) {
        return;
    }
    m_perRow = perRow;
    // The fields leave their old cells before any is added again, so none is held by the grid
    // twice.
    for (QWidget *field : std::as_const(m_switchFields)) {
        m_switchGrid->removeWidget(field);
    }
    // Columns no longer used must lose their stretch, or they would go on taking width. Going from
    // 3 to 1 leaves only column 0 stretching.
    for (int column = 0; column < 3; ++column) {
        m_switchGrid->setColumnStretch(column, column < perRow ? 1 : 0);
    }
    for (int index = 0; index < int(m_switchFields.size()); ++index) {
        // Fills row by row: with 2 to a row, index 2 lands in row 1, column 0.
        m_switchGrid->addWidget(m_switchFields[index], index / perRow, index % perRow);
    }
}

void DesktopWorkerClockSiteSettingsSection::resizeEvent(QResizeEvent *event)
{
    // The widget already has its new size when the event arrives, so placeSwitches() can read
    // width().
    QWidget::resizeEvent(event);
    placeSwitches();
}

void DesktopWorkerClockSiteSettingsSection::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(DesktopPalette::panelBorder, 1));
    painter.setBrush(DesktopPalette::disabledFill);
    // The half-pixel inset centres the 1-pixel pen inside the edge pixels, so the border is
    // neither clipped nor smeared over two pixels.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

void DesktopWorkerClockSiteSettingsSection::save()
{
    // A second press during a running save ends here, before the busy mark is touched.
    if (!m_controller || m_controller->isSaving()) {
        return;
    }
    ignoringFailure(runSave(QPointer<DesktopWorkerClockSiteSettingsSection>(this)));
}

// Static, with a guarded pointer in place of `this`, because the section may be destroyed while
// the save is awaited. Before the wait `self` is valid, as save() passes itself.
QCoro::Task<void>
DesktopWorkerClockSiteSettingsSection::runSave(QPointer<DesktopWorkerClockSiteSettingsSection> self)
{
    // Set before the request starts, so a signal sent during the save can already show its error.
    self->m_saveAttempted = true;
    DesktopWorkspaceEditScope::markBusy(self, true);
    // The controller and the config are copied into locals, which stay alive across the wait
    // whatever happens to the section.
    QPointer<DesktopWorkerClockSiteController> controller = self->m_controller;
    const DesktopWorkerFactoryConfig config = self->draft();
    bool saved = false;
    try {
        saved = co_await controller->saveConfig(config);
    } catch (...) {
        saved = false;
    }
    if (!self) {
        co_return;
    }
    if (saved) {
        DesktopWorkspaceEditScope::markSaved(self);
        // A config error at this point does not undo the save: the edits count as saved, and only
        // the toast's wording changes.
        const bool reloadFailed = controller && controller->configError();
        DesktopToast::showSuccess(self, reloadFailed ? QStringLiteral("设置已保存，重新读取失败，请重试加载")
                                                     : QStringLiteral("工人端开放设置已保存"));
    }
    // Reached on success and failure alike, so a failed save does not leave the scope busy. The
    // refresh then shows the error even if no signal follows.
    DesktopWorkspaceEditScope::markBusy(self, false);
    self->refresh();
}
