/*
 * Edits one clock-in site in a dialog form, filled from an existing site or with defaults for a
 * new one, and saves it through the controller. Typing and controller changes both lead to
 * refresh, which works out the notices and locks from the present state. submit reads the fields,
 * checks them and starts runSave, which outlives the dialog if need be. The function at the end
 * wraps the widget in the business form dialog, which asks it for unsaved changes and the
 * controller for a running save.
 */
#include "features/workers/pages/desktop_worker_clock_site_dialog.h"

#include "core/async/ignoring_failure.h"
#include "core/number_rule.h"
#include "features/workers/desktop_worker_clock_site_controller.h"
#include "features/workers/pages/desktop_worker_clock_site_project_select.h"
#include "features/workers/pages/desktop_worker_clock_site_widgets.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_form_layout.h"
#include "kit/forms/desktop_text_counter.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/select/desktop_paged_option_select.h"
#include "kit/select/desktop_segment_select.h"
#include "kit/style/desktop_palette.h"
#include "shell/forms/desktop_business_form_dialog.h"
#include "shell/forms/desktop_form_page_base.h"

#include <QtCore/QLocale>
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

// Fixes the order in which values lists the texts. Each key must be one the constructor puts into
// m_inputs; a key without an input reads as an empty text.
const QStringList clockSiteTextKeys = {QStringLiteral("name"),     QStringLiteral("address"),
                                       QStringLiteral("latitude"), QStringLiteral("longitude"),
                                       QStringLiteral("radius"),   QStringLiteral("remark")};

} // namespace

QString DesktopWorkerClockSiteDialog::coordinateText(double value)
{
    // At the field's six places: a service's double such as 31.310000000000002 would otherwise load
    // as a text the coordinate check refuses, and an untouched form could not be saved.
    return NumberRule::displayReal(value, coordinatePlaces);
}

// The order of the steps matters: starting values, controls, frame, opening snapshot, then the
// first refresh. refresh uses the notice, both selects and the frame without testing them, so it
// cannot run before they are made.
DesktopWorkerClockSiteDialog::DesktopWorkerClockSiteDialog(DesktopWorkerClockSiteController *controller,
                                                           std::optional<DesktopWorkerClockSite> site,
                                                           Busy busy, std::function<void()> onCancel,
                                                           std::function<void()> onSaved, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_site(std::move(site))
    , m_busy(std::move(busy))
    , m_onSaved(std::move(onSaved))
{
    setObjectName(QStringLiteral("clock-site-dialog-page"));
    QMap<QString, QString> start;
    if (m_site) {
        m_projectId = m_site->projectId;
        // An empty status is read as 0 (正常), so the choice starts with a value selected.
        m_statusValue = m_site->status.isEmpty() ? QStringLiteral("0") : m_site->status;
        start.insert(QStringLiteral("name"), m_site->siteName);
        start.insert(QStringLiteral("address"), m_site->address);
        // A missing coordinate loads as an empty text rather than as 0, which would pass for a
        // real place.
        start.insert(QStringLiteral("latitude"),
                     m_site->latitude ? coordinateText(*m_site->latitude) : QString());
        start.insert(QStringLiteral("longitude"),
                     m_site->longitude ? coordinateText(*m_site->longitude) : QString());
        start.insert(QStringLiteral("radius"),
                     m_site->radiusMeter ? QString::number(*m_site->radiusMeter) : QString());
        start.insert(QStringLiteral("remark"), m_site->remark);
    } else {
        // A new site starts as 0 (正常) with a radius of 300. The other keys are absent from the
        // map, and value() gives an empty text for them.
        m_statusValue = QStringLiteral("0");
        start.insert(QStringLiteral("radius"), QStringLiteral("300"));
    }

    const DesktopFormLayout layout(true);
    m_fields = new QWidget;
    auto *column = new QVBoxLayout(m_fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_refusal = desktopWorkerClockSiteLabel(QStringLiteral("当前权限或工人端打卡能力不可用，请关闭后重试。"),
                                            QStringLiteral("clock-site-refusal"), DesktopPalette::warning);
    column->addWidget(m_refusal);

    // The callbacks hold the dialog weakly, so a late call finds null instead of a destroyed
    // widget.
    QPointer<DesktopWorkerClockSiteDialog> self(this);
    m_project = createDesktopWorkerClockSiteProjectSelect(controller, m_projectId, [self](const QString &id) {
        if (self) {
            // submit reads m_projectId, not the select, so the id and the shown value are set
            // together to keep them equal.
            self->m_projectId = id;
            self->m_project->setValue(id);
        }
    });
    DesktopFormField *projectField = layout.field(QStringLiteral("项目"), m_project, true, true);
    projectField->setObjectName(QStringLiteral("clock-site-project"));
    column->addWidget(projectField);

    // Makes a field, fills it, records its input under the key and adds it to the column, so the
    // order of the calls is the order on screen. The edit handler is empty because the loop near
    // the end connects all inputs at once. The captures by reference hold because it is called
    // only inside the constructor.
    const auto text = [&](const QString &key, const QString &label, bool required) {
        DesktopFormLayout::Field<DesktopTextInput> made = layout.text(
            QStringLiteral("clock-site-") + key, label, QStringLiteral("请输入") + label, required,
            [](const QString &) {}, 1, true);
        made.control->setText(start.value(key));
        made.control->setMinimumBoxHeight(32);
        m_inputs.append({key, made.control});
        column->addWidget(made.field);
    };
    text(QStringLiteral("name"), QStringLiteral("打卡点名称"), true);
    text(QStringLiteral("address"), QStringLiteral("地址"), false);
    QLabel *note = desktopWorkerClockSiteLabel(QStringLiteral("请填写打卡位置的经纬度，可手动修正。"),
                                               QStringLiteral("clock-site-location-note"),
                                               DesktopPalette::secondaryText);
    DesktopFormField *noteField = layout.field(QStringLiteral("定位辅助"), note, false, true);
    noteField->setObjectName(QStringLiteral("clock-site-location"));
    column->addWidget(noteField);
    text(QStringLiteral("latitude"), QStringLiteral("纬度"), true);
    text(QStringLiteral("longitude"), QStringLiteral("经度"), true);
    text(QStringLiteral("radius"), QStringLiteral("允许半径(米)"), true);

    DesktopFormLayout::Field<DesktopSegmentSelect> status = layout.choice(
        QStringLiteral("clock-site-status"), QStringLiteral("状态"), true,
        {{QStringLiteral("0"), QStringLiteral("正常")}, {QStringLiteral("1"), QStringLiteral("停用")}},
        [self](const QString &value) {
            if (self) {
                self->m_statusValue = value;
                self->m_status->setValue(value);
            }
        },
        true);
    m_status = status.control;
    m_status->setValue(m_statusValue);
    column->addWidget(status.field);

    // Made apart from the helper above because its field holds the counter built around the input.
    // It must be added to m_inputs by hand, or submit would find no input under the key and read
    // through a null pointer.
    auto *remark = desktopFormTextInput(
        QStringLiteral("clock-site-remark-input"), QStringLiteral("请输入备注"), [](const QString &) {}, 3);
    remark->setText(start.value(QStringLiteral("remark")));
    remark->setMinimumBoxHeight(73);
    m_remarkCounter = new DesktopTextCounter(remark, 300);
    m_inputs.append({QStringLiteral("remark"), remark});
    auto *remarkField = desktopWorkerClockSiteTopLabelled(layout, QStringLiteral("备注"), m_remarkCounter,
                                                          QStringLiteral("clock-site-remark"));
    column->addWidget(remarkField);

    DesktopFormFrameSpec spec;
    spec.asDialog = true;
    spec.names = DesktopFormFrameNames::of(QStringLiteral("clock-site"));
    spec.dialogTitle = m_site ? QStringLiteral("修改打卡点") : QStringLiteral("新增打卡点");
    spec.dialogWidth = 720;
    spec.confirmLabel = QStringLiteral("确定");
    spec.confirmFirst = true;
    spec.form = m_fields;
    spec.successInDialog = false;
    spec.onSubmit = [self] {
        if (self) {
            self->submit();
        }
    };
    spec.onCancel = std::move(onCancel);
    m_frame = makeDesktopFormPageFrame(this, std::move(spec));

    for (const auto &entry : std::as_const(m_inputs)) {
        connect(entry.second, &DesktopTextInput::textEdited, this, [this] {
            // Typing drops the local error, so refresh goes back to the controller's error, if
            // there is one.
            m_localError.reset();
            refresh();
        });
    }
    // Read back from the controls once they are filled, so it holds the texts as the inputs really
    // give them; taken any earlier, it would miss the starting values.
    m_opening = values();
    if (controller) {
        connect(controller, &ChangeNotifier::changed, this, &DesktopWorkerClockSiteDialog::refresh);
    }
    refresh();
}

// Null for an unknown key. submit uses the result untested and relies on the constructor having
// added all six texts.
DesktopTextInput *DesktopWorkerClockSiteDialog::input(const QString &key) const
{
    for (const auto &entry : m_inputs) {
        if (entry.first == key) {
            return entry.second;
        }
    }
    return nullptr;
}

// An existing site needs the right to edit, a new one the right to add, and both need attendance
// to be enabled. It is asked at every refresh and again on submit, so a right lost while the form
// is open takes effect.
bool DesktopWorkerClockSiteDialog::allowed() const
{
    if (!m_controller || m_controller->isDisposed() || !m_controller->attendanceEnabled()) {
        return false;
    }
    return m_site ? m_controller->canEdit() : m_controller->canAdd();
}

// Gives eight entries: the project, the status, then the six texts. The fixed order lets two
// snapshots be compared entry by entry.
QStringList DesktopWorkerClockSiteDialog::values() const
{
    QStringList made{m_projectId, m_statusValue};
    for (const QString &key : clockSiteTextKeys) {
        const DesktopTextInput *field = input(key);
        made.append(field ? field->text() : QString());
    }
    return made;
}

// Works everything out from the present state, so it can run at any time and any number of times.
// The frame's busy state follows isSavingSite, while the locks follow isSaving or a missing right.
void DesktopWorkerClockSiteDialog::refresh()
{
    const bool isAllowed = allowed();
    const bool saving = m_controller && m_controller->isSaving();
    m_refusal->setVisible(!isAllowed);
    m_frame->setBusy(m_controller && m_controller->isSavingSite(), isAllowed && !saving,
                     saving || !isAllowed);
    m_project->setSelectEnabled(isAllowed && !saving);
    m_status->setSelectEnabled(isAllowed && !saving);
    // A local error comes before the controller's, as it concerns the input just submitted. With
    // neither, the notice gets no text.
    const std::optional<QString> error =
        m_localError ? m_localError : (m_controller ? m_controller->actionError() : std::nullopt);
    m_frame->setErrorNotice(error);
}

void DesktopWorkerClockSiteDialog::submit()
{
    if (!allowed() || (m_controller && m_controller->isSaving())) {
        return;
    }
    // Takes the focus only from a widget inside this dialog, so that a control which settles its
    // text on losing focus has done so before the texts are read.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) {
        focused->clearFocus();
    }
    // Takes an optional minus, digits and at most six decimals: 31.31 and -0.5 pass, while
    // 31.1234567, .5 and 31. are refused. An empty text fails too, which makes both coordinates
    // required.
    static const QRegularExpression coordinate(QStringLiteral("^-?\\d+(\\.\\d{1,6})?$"));
    const QString latitude = input(QStringLiteral("latitude"))->text().trimmed();
    const QString longitude = input(QStringLiteral("longitude"))->text().trimmed();
    for (const QString &text : {latitude, longitude}) {
        if (!coordinate.match(text).hasMatch()) {
            m_localError = QStringLiteral("经纬度须为有效数字，最多保留6位小数");
            refresh();
            return;
        }
    }
    DesktopWorkerClockSite site;
    // An edited site keeps its id; a new one has none yet and goes with an empty text.
    site.siteId = m_site ? m_site->siteId : QString();
    site.projectId = m_projectId;
    site.siteName = input(QStringLiteral("name"))->text().trimmed();
    site.address = input(QStringLiteral("address"))->text().trimmed();
    // The C locale reads the point as the decimal sign whatever the system's language, as the
    // pattern above demands.
    site.latitude = QLocale::c().toDouble(latitude);
    site.longitude = QLocale::c().toDouble(longitude);
    bool whole = false;
    const qint64 radius = input(QStringLiteral("radius"))->text().trimmed().toLongLong(&whole);
    // toLongLong gives 0 for a text that is not a whole number. The flag turns that into no
    // radius, so 300.5 or an empty field reaches validate as missing and not as 0.
    site.radiusMeter = whole ? std::optional<qint64>(radius) : std::nullopt;
    site.status = m_statusValue;
    site.remark = input(QStringLiteral("remark"))->text();
    // A passed check also clears an earlier local error, and the refresh below takes it off the
    // notice.
    m_localError = site.validate();
    if (m_localError) {
        refresh();
        return;
    }
    refresh();
    ignoringFailure(runSave(QPointer<DesktopWorkerClockSiteDialog>(this), std::move(site)));
}

// Static with a weak self, because the dialog may be closed during the wait. The busy callback and
// the controller are copied first, so busy(false) still follows busy(true) when the dialog is
// gone. self is read untested at the start, which holds because submit starts the task from the
// living dialog.
QCoro::Task<void> DesktopWorkerClockSiteDialog::runSave(QPointer<DesktopWorkerClockSiteDialog> self,
                                                        DesktopWorkerClockSite site)
{
    const Busy busy = self->m_busy;
    QPointer<DesktopWorkerClockSiteController> controller = self->m_controller;
    if (busy) {
        busy(true);
    }
    bool saved = false;
    try {
        if (controller) {
            saved = co_await controller->saveSite(std::move(site));
        }
    } catch (...) {
        // A thrown failure counts as not saved, so the busy mark is still taken back. The user
        // sees what the controller reports as its action error, through refresh.
        saved = false;
    }
    if (busy) {
        busy(false);
    }
    if (self && saved) {
        DesktopToast::showSuccess(self, QStringLiteral("打卡点已保存"));
        if (self->m_onSaved) {
            // Copied before the call, because the callback may close and destroy the dialog, and
            // m_onSaved with it, while it is still running.
            const auto onSaved = self->m_onSaved;
            onSaved();
        }
    }
}

QCoro::Task<bool> showDesktopWorkerClockSiteDialog(QWidget *context,
                                                   DesktopWorkerClockSiteController *controller,
                                                   std::optional<DesktopWorkerClockSite> site,
                                                   DesktopWorkerClockSiteDialog::Busy busy)
{
    QPointer<DesktopWorkerClockSiteController> used = controller;
    // A shared slot, as hasChanges is set up before the page exists. It holds null until buildPage
    // fills it and again once the dialog is destroyed; in both cases there are no changes to
    // discard.
    auto dialog = std::make_shared<QPointer<DesktopWorkerClockSiteDialog>>();
    DesktopBusinessFormDialogSpec spec;
    spec.discardTitle = QStringLiteral("放弃打卡点修改？");
    spec.isSubmitting = [used] { return used && used->isSaving(); };
    spec.hasChanges = [dialog] { return *dialog && (*dialog)->hasChanges(); };
    spec.buildPage = [used, dialog, site = std::move(site),
                      busy = std::move(busy)](QWidget *, std::function<void()> onCancel,
                                              std::function<void()> onSubmitted) -> QWidget * {
        // site and busy are copied here, not moved, so the builder keeps its own and could run
        // again.
        auto *built =
            new DesktopWorkerClockSiteDialog(used, site, busy, std::move(onCancel), std::move(onSubmitted));
        *dialog = built;
        return built;
    };
    co_return co_await showDesktopBusinessFormDialog(context, std::move(spec));
}
