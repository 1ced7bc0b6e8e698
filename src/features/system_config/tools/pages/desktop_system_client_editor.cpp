/*
 * Runs the client editor as an action dialog whose working value travels as a std::any. Loading
 * lets the controller prepare the record, copies the values into a form of the editor's own and
 * records their text as the baseline. The fields write straight into that form, the dirty check
 * compares it with the baseline, and submitting hands it to the controller's saveClient. The field
 * callbacks refer to the form inside the dialog's value, so that value has to outlive the widgets.
 */
#include "features/system_config/tools/pages/desktop_system_client_editor.h"

#include "core/errors.h"
#include "kit/dialogs/desktop_action_dialog.h"
#include "kit/forms/desktop_form_layout.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/select/desktop_multi_option_select.h"
#include "kit/select/desktop_option_select.h"

#include <QtWidgets/QWidget>

namespace {

using Option = QPair<QString, QString>;

// What the editor holds: the client being edited, its text when it was filled, and the dictionaries.
struct ClientEditorValue
{
    SystemClientForm form;
    // The JSON text of the form's values, compared as a string, so the number 60 and the string
    // "60" count as different.
    std::string baseline;
    // A copy, so an open editor keeps the labels it was filled with when the controller loads
    // others.
    SystemToolsChoices choices;
};

// The controller's failure to fetch the client, already in its text form.
class ClientEditorFailure final : public std::exception
{
public:
    explicit ClientEditorFailure(QString text)
        : m_text(std::move(text))
    {}
    const QString &text() const { return m_text; }
    // A fixed text to satisfy the base class; the message meant for the user is the one in text().
    const char *what() const noexcept override { return "client editor failure"; }

private:
    QString m_text;
};

// Contains its own prefix because the text of a ClientEditorFailure is shown unchanged. The save
// path throws a StateError with the bare sentence instead and leaves the wording to
// failureListText.
const QString clientReopen = QStringLiteral("Bad state: 请重新打开客户端表单");

// The form of the fetched client with the values the editor edits written back as it shows them, so a
// freshly filled editor is not dirty.
SystemClientForm clientDraftOf(Json values)
{
    SystemClientForm form(std::move(values));
    // Stores each value as the string a text field would write. If timeout arrives as the number
    // 1800 and text() gives "1800", the draft holds "1800", so typing a digit and deleting it
    // again leads back to the baseline.
    const auto keep = [&form](const char *key) {
        form.values()[key] = form.text(QString::fromLatin1(key)).toStdString();
    };
    // These keys and grantTypeList are the ones desktopSystemClientFields edits. A field added
    // there belongs here too, or restoring its old text by hand could still leave the editor
    // dirty.
    for (const char *key :
         {"clientKey", "clientSecret", "activeTimeout", "timeout", "deviceType", "status"}) {
        keep(key);
    }
    // Rebuilt as an array of strings, the same shape the chips' callback writes, whatever shape
    // the fetched value had.
    Json grants = Json::array();
    for (const QString &grant : form.grants()) {
        grants.push_back(grant.toStdString());
    }
    form.values()["grantTypeList"] = std::move(grants);
    return form;
}

QCoro::Task<std::any> clientEditorLoad(QPointer<DesktopSystemToolsController> controller,
                                       SystemToolsRecordPtr record)
{
    if (!controller) {
        throw ClientEditorFailure(clientReopen);
    }
    co_await controller->prepare(record);
    // The controller can be destroyed while the fetch is awaited, so the pointer is tested again
    // before use.
    if (!controller) {
        throw ClientEditorFailure(clientReopen);
    }
    if (const std::optional<QString> &failure = controller->formError()) {
        throw ClientEditorFailure(*failure);
    }
    // Returning without an error does not prove that the form is ready: prepare does nothing while
    // a write runs or the controller is disposed. A missing form record is normal for a new client
    // but not when a record was asked for.
    if (!controller->isFormOpen() || controller->isFormLoading() || (record && !controller->form())) {
        throw ClientEditorFailure(clientReopen);
    }
    // A new client starts from an empty object and so has no id, which is how the dialog body
    // later tells it from an existing one.
    const Json values = controller->form() ? controller->form()->values() : Json::object();
    ClientEditorValue value{clientDraftOf(values), {}, controller->choices()};
    // Taken after clientDraftOf has rewritten the values; the raw fetched values could differ in
    // type and make an untouched editor dirty.
    value.baseline = value.form.values().dump();
    co_return std::any(std::move(value));
}

// Both parameters are taken by value and live in the coroutine's frame, so they stay valid while
// the save is awaited.
QCoro::Task<void> clientEditorSave(QPointer<DesktopSystemToolsController> controller, std::any value)
{
    if (!controller) {
        throw StateError(QStringLiteral("请重新打开客户端表单"));
    }
    co_await controller->saveClient(std::any_cast<ClientEditorValue>(value).form);
}

// An entry with the right code but an empty label does not count as a match and the search goes
// on. With only ("1", "") in the list, code "1" gives the fallback.
QString labelOf(const QList<Option> &options, const QString &code, const QString &fallback)
{
    for (const Option &option : options) {
        if (option.first == code && !option.second.isEmpty()) {
            return option.second;
        }
    }
    return fallback;
}

QStringList codesOf(const QList<Option> &options)
{
    QStringList codes;
    for (const Option &option : options) {
        codes.append(option.first);
    }
    return codes;
}

// The callback keeps a reference to the form and stores what was typed as a string, without
// trimming or checking it; even the two time-outs stay text.
DesktopFormField *clientText(const DesktopFormLayout &layout, SystemClientForm &form, const char *key,
                             const QString &label, bool required, bool enabled, bool obscured,
                             const std::function<void()> &changed)
{
    const QString name = QString::fromLatin1(key);
    auto made = layout.text(QStringLiteral("client-") + name, label, QStringLiteral("请输入") + label,
                            required, [&form, name, changed](const QString &text) {
                                form.values()[name.toStdString()] = text.toStdString();
                                changed();
                            });
    made.control->setText(form.text(name));
    made.control->setObscure(obscured);
    made.control->setEnabled(enabled);
    return made.field;
}

DesktopFormField *clientSelect(const DesktopFormLayout &layout, SystemClientForm &form, const char *key,
                               const QString &label, bool required, const QList<Option> &options,
                               const QString &unknown, const std::function<void()> &changed)
{
    const QString name = QString::fromLatin1(key);
    auto made = layout.optionSelect<QString>(
        QStringLiteral("client-") + name, label, required,
        [options, unknown](const QString &code) { return labelOf(options, code, unknown); },
        QStringLiteral("请选择"),
        [&form, name, changed](const QString &code) {
            form.values()[name.toStdString()] = code.toStdString();
            changed();
        });
    const QStringList codes = codesOf(options);
    made.control->setOptions(codes);
    const QString current = form.text(name);
    // A code the dictionary lacks is shown as no selection, while the form keeps it until another
    // is chosen. With options "0" and "1" and a stored "2", the select is empty and the form still
    // holds "2".
    made.control->setValue(codes.contains(current) ? std::optional<QString>(current) : std::nullopt);
    return made.field;
}

} // namespace

QWidget *desktopSystemClientFields(SystemClientForm &form, const SystemToolsChoices &choices, bool existing,
                                   std::function<void()> changed)
{
    DesktopFormLayout layout(true);
    QList<QWidget *> fields;
    fields.append(
        clientText(layout, form, "clientKey", QStringLiteral("客户端 Key"), true, !existing, false, changed));
    fields.append(clientText(layout, form, "clientSecret", QStringLiteral("客户端密钥"), true, !existing,
                             true, changed));

    const QList<Option> grants = choices.value(QStringLiteral("sys_grant_type"));
    auto grant = layout.multiSelect<QString>(
        QStringLiteral("client-grantTypeList"), QStringLiteral("授权类型"), true,
        [grants](const QString &code) { return labelOf(grants, code, QStringLiteral("未知授权类型")); },
        QStringLiteral("请选择"), {}, false, true);
    grant.control->setOptions(codesOf(grants));
    // Filled before the change callback is attached, so the initial selection cannot be reported
    // as an edit.
    grant.control->setSelected(form.grants());
    // The chips follow the form: a change shows again what the form now holds.
    QPointer<DesktopMultiOptionSelect<QString>> chips = grant.control;
    grant.control->setOnChanged([&form, changed, chips](const QList<QString> &codes) {
        Json list = Json::array();
        for (const QString &code : codes) {
            list.push_back(code.toStdString());
        }
        // The form is written before changed runs, so a listener that checks for unsaved edits
        // already sees the new list.
        form.values()["grantTypeList"] = std::move(list);
        if (chips) {
            chips->setSelected(codes);
        }
        changed();
    });
    fields.append(grant.field);

    fields.append(clientSelect(layout, form, "deviceType", QStringLiteral("设备类型"), true,
                               choices.value(QStringLiteral("sys_device_type")), QStringLiteral("未知设备"),
                               changed));
    fields.append(clientText(layout, form, "activeTimeout", QStringLiteral("活跃超时（秒）"), false, true,
                             false, changed));
    fields.append(
        clientText(layout, form, "timeout", QStringLiteral("固定超时（秒）"), false, true, false, changed));
    fields.append(clientSelect(layout, form, "status", QStringLiteral("状态"), false,
                               choices.value(QStringLiteral("sys_normal_disable")),
                               QStringLiteral("未知状态"), changed));
    return DesktopFormLayout::column(QStringLiteral("client-form-fields"),
                                     {layout.section(QString(), fields)});
}

QCoro::Task<void> showDesktopSystemClientEditor(QWidget *page, DesktopSystemClientEditorInputs inputs)
{
    const QPointer<DesktopSystemToolsController> controller = inputs.controller;
    // Without a controller no dialog opens and the task completes at once.
    if (!controller) {
        co_return;
    }
    const SystemToolsRecordPtr record = inputs.record;
    DesktopActionDialogSpec spec;
    spec.title = record ? QStringLiteral("修改客户端") : QStringLiteral("新增客户端");
    spec.width = 500;
    spec.objectName = QStringLiteral("client-editor-dialog");
    spec.allowed = inputs.canSave;
    // The record is captured, so running the loader again fetches the same client afresh.
    spec.loader = [controller, record] { return clientEditorLoad(controller, record); };
    spec.body = [](std::any &value, std::function<void()> changed) -> QWidget * {
        // A reference into the dialog's value, not a copy: edits made through the fields must be
        // seen by the dirty check and by submit.
        auto &held = std::any_cast<ClientEditorValue &>(value);
        return desktopSystemClientFields(held.form, held.choices,
                                         !held.form.text(QStringLiteral("id")).isEmpty(), std::move(changed));
    };
    spec.submit = [controller](std::any value) { return clientEditorSave(controller, std::move(value)); };
    spec.opened = inputs.opened;
    spec.dirty = [](const std::any &value) {
        const auto &held = std::any_cast<const ClientEditorValue &>(value);
        return held.form.values().dump() != held.baseline;
    };
    spec.discardTitle = DesktopActionDialogTexts::discardTitle;
    spec.discardMessage = DesktopActionDialogTexts::discardMessage;
    spec.discardConfirm = DesktopActionDialogTexts::discardConfirm;
    spec.discardWidth = 480;
    // An exception_ptr reveals its type only by being rethrown. A load failure already has its
    // final text; anything else, such as the StateError of a save, is worded by failureListText.
    spec.failureText = [](std::exception_ptr failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const ClientEditorFailure &prepared) {
            return prepared.text();
        } catch (...) {
            return failureListText(std::current_exception());
        }
    };
    spec.refresh = inputs.revision;
    co_await showDesktopActionDialog(page, std::move(spec));
}
