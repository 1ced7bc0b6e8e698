/*
 * Builds and runs the dialog that adds or edits one directory record. Loading lets the controller
 * prepare its editor, then packs a form copy, its opening text and the editor into a std::any that
 * the dialog holds. The fields write directly into that held form, and submitting passes the form
 * to the controller's save. Whether anything is unsaved is decided by comparing the form's current
 * dump with its opening text.
 */
#include "features/system_config/directory/pages/desktop_system_directory_form.h"

#include "core/errors.h"
#include "features/system_config/directory/system_directory_kind_table.h"
#include "kit/dialogs/desktop_action_dialog.h"
#include "kit/forms/desktop_form_layout.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/rich_text/desktop_rich_text_editor.h"
#include "kit/select/desktop_option_select.h"

#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

using K = SystemDirectoryKind;
using Option = QPair<QString, QString>;
using Options = QList<Option>;

// What a dialog holds: the form being edited, its text when it was opened and the editor's choices.
struct DirectoryFormValue
{
    // The fields' callbacks keep a reference to this form, so the held value must stay in place
    // while its widgets exist.
    SystemDirectoryForm form;
    std::string baseline;
    // A copy, so the options on show do not depend on the editor the controller holds later.
    SystemDirectoryEditor editor;
};

// The controller's failure to prepare the form, already in its text form.
class DirectoryFormFailure final : public std::exception
{
public:
    explicit DirectoryFormFailure(QString text)
        : m_text(std::move(text))
    {}
    const QString &text() const { return m_text; }
    // A fixed text only; the message meant for the user is read through text().
    const char *what() const noexcept override { return "directory form failure"; }

private:
    QString m_text;
};

QCoro::Task<std::any> directoryFormLoad(QPointer<DesktopSystemDirectoryController> controller, QString id,
                                        QString parent)
{
    if (!controller) {
        // The prefix is written out here because failureText passes the text of this exception on
        // unchanged.
        throw DirectoryFormFailure(QStringLiteral("Bad state: 请重新加载表单"));
    }
    co_await controller->prepare(id, parent);
    // Tested again because the controller can be destroyed while prepare is awaited.
    if (!controller) {
        throw DirectoryFormFailure(QStringLiteral("Bad state: 请重新加载表单"));
    }
    // A failure that prepare left in formError is thrown here, so that the dialog's loader fails
    // instead of yielding a value.
    if (const std::optional<QString> &failure = controller->formError()) {
        throw DirectoryFormFailure(*failure);
    }
    if (!controller->editor()) {
        throw DirectoryFormFailure(QStringLiteral("Bad state: 请重新加载表单"));
    }
    // The reference is taken after the last wait and copied from before the coroutine ends, so the
    // controller cannot replace the editor in between.
    const SystemDirectoryEditor &editor = *controller->editor();
    // Form and baseline come from the same source, so an untouched dialog compares as unchanged.
    co_return std::any(DirectoryFormValue{editor.form.copy(), editor.form.dump(), editor});
}

QCoro::Task<void> directoryFormSave(QPointer<DesktopSystemDirectoryController> controller, std::any value)
{
    if (!controller) {
        // A StateError rather than a DirectoryFormFailure, so its text is produced by
        // failureListText.
        throw StateError(QStringLiteral("请重新加载表单"));
    }
    co_await controller->save(std::any_cast<DirectoryFormValue>(value).form);
}

// A select over options by key: the current value chosen while it is one of them, else shown as the
// placeholder (or "请选择" while empty); a pick writes its key into the form.
DesktopFormField *directorySelect(const DesktopFormLayout &layout, SystemDirectoryForm &form,
                                  const QString &key, const QString &label, bool required,
                                  const Options &options, const std::function<void()> &changed)
{
    // A stored key outside the options is kept, not reset: with "9" stored and options "0" and
    // "1", the select shows "9" as its placeholder and the form holds "9" until the user picks
    // something.
    const QString current = form.text(key);
    auto made = layout.optionSelect<Option>(
        QStringLiteral("directory-") + key, label, required,
        [](const Option &option) { return option.second; },
        current.isEmpty() ? QStringLiteral("请选择") : current,
        [&form, key, changed](const Option &option) {
            form.setText(key, option.first);
            changed();
        });
    made.control->setOptions(options);
    for (const Option &option : options) {
        if (option.first == current) {
            made.control->setValue(option);
        }
    }
    return made.field;
}

DesktopFormField *directoryText(const DesktopFormLayout &layout, SystemDirectoryForm &form,
                                const QString &key, const QString &label, bool required,
                                const std::function<void()> &changed, int lines = 1)
{
    // For "deptName" this gives the name "directory-deptName" and the placeholder "请输入部门名称".
    auto made = layout.text(
        QStringLiteral("directory-") + key, label, QStringLiteral("请输入") + label, required,
        [&form, key, changed](const QString &text) {
            form.setText(key, text);
            changed();
        },
        lines, lines > 1);
    made.control->setText(form.text(key));
    return made.field;
}

// The leaders of an edited department, then its stored leader when they do not list it.
Options directoryLeaders(const SystemDirectoryForm &form, const SystemDirectoryEditor &editor)
{
    // The first option has an empty key, so picking it clears the leader.
    Options options{{QString(), QStringLiteral("未设置")}};
    bool listed = false;
    const QString leader = form.text(QStringLiteral("leader"));
    for (const auto &[id, name] : editor.leaders) {
        options.append({id, name});
        listed = listed || id == leader;
    }
    // With leaders "3" and "5" and a stored "12", the keys become "", "3", "5", "12". The id
    // serves as its own label, and the select can show it as chosen.
    if (!leader.isEmpty() && !listed) {
        options.append({leader, leader});
    }
    return options;
}

} // namespace

// Creates the fields in the order they are shown, which is the order of the calls in each case.
// The form has to outlive the returned widget, since the callbacks write into it.
QWidget *desktopSystemDirectoryFields(SystemDirectoryForm &form, const SystemDirectoryEditor &editor,
                                      std::function<void()> changed)
{
    DesktopFormLayout layout(true);
    QList<QWidget *> fields;
    const auto text = [&](const char *key, const char *label, bool required, int lines = 1) {
        // Labels hold Chinese text and must be decoded as UTF-8; the keys are plain ASCII.
        fields.append(directoryText(layout, form, QString::fromLatin1(key), QString::fromUtf8(label),
                                    required, changed, lines));
    };
    const auto select = [&](const char *key, const char *label, bool required, const Options &options) {
        fields.append(directorySelect(layout, form, QString::fromLatin1(key), QString::fromUtf8(label),
                                      required, options, changed));
    };
    const Options tree = SystemDirectoryChoices::treeOptions(editor.departments);
    switch (form.kind()) {
    case K::departments:
        // An existing department with parent "0" gets no parent field, matching the controller's
        // save, which exempts just that case from its parent check.
        if (form.id().isEmpty() || form.text(QStringLiteral("parentId")) != QStringLiteral("0")) {
            select("parentId", "上级部门", true, tree);
        }
        text("deptName", "部门名称", true);
        text("deptCategory", "类别编码", false);
        text("orderNum", "显示顺序", true);
        select("leader", "负责人", false, directoryLeaders(form, editor));
        text("phone", "联系电话", false);
        text("email", "邮箱", false);
        select("status", "部门状态", true, SystemDirectoryChoices::statuses());
        break;
    case K::posts:
        text("postName", "岗位名称", true);
        select("deptId", "归属部门", true, tree);
        text("postCode", "岗位编码", true);
        text("postCategory", "类别编码", false);
        text("postSort", "显示顺序", true);
        select("status", "状态", true, SystemDirectoryChoices::statuses());
        text("remark", "备注", false, 3);
        break;
    case K::dictionaryTypes:
        text("dictName", "字典名称", true);
        text("dictType", "字典类型", true);
        text("remark", "备注", false, 3);
        break;
    case K::dictionaryData:
        // Shown but not editable: the controller refuses to save an entry whose type differs from
        // the selected one.
        fields.append(layout
                          .readonly(QStringLiteral("directory-dictType"), QStringLiteral("字典类型"), false,
                                    form.text(QStringLiteral("dictType")), {}, true)
                          .field);
        text("dictLabel", "字典标签", true);
        text("dictValue", "字典键值", true);
        text("cssClass", "样式属性", false);
        text("dictSort", "显示排序", true);
        select("listClass", "回显样式", false, SystemDirectoryChoices::listClasses());
        text("remark", "备注", false, 3);
        break;
    case K::notices: {
        text("noticeTitle", "公告标题", true);
        // Type and status are offered from the same two dictionaries that the controller checks on
        // save, so a stored value missing from them is displayed but cannot be saved.
        select("noticeType", "公告类型", true, editor.dictionaries.value(QStringLiteral("sys_notice_type")));
        select("status", "状态", true, editor.dictionaries.value(QStringLiteral("sys_notice_status")));
        auto content = layout.richText(QStringLiteral("notice-content-") + form.id(), QStringLiteral("内容"),
                                       false, form.text(QStringLiteral("noticeContent")),
                                       [&form, changed](const QString &html) {
                                           form.setText(QStringLiteral("noticeContent"), html);
                                           changed();
                                       });
        fields.append(content.field);
        break;
    }
    }
    return DesktopFormLayout::column(QStringLiteral("directory-form-fields"), fields);
}

QCoro::Task<void> showDesktopSystemDirectoryForm(QWidget *page, DesktopSystemDirectoryFormInputs inputs)
{
    // The closures below share this guarded pointer, so each can notice that the controller is
    // gone while the dialog is open.
    const QPointer<DesktopSystemDirectoryController> controller = inputs.controller;
    if (!controller) {
        co_return;
    }
    const K kind = controller->kind();
    DesktopActionDialogSpec spec;
    spec.title = (inputs.id.isEmpty() ? QStringLiteral("新增") : QStringLiteral("修改")) +
                 SystemDirectoryKinds::title(kind);
    spec.width = SystemDirectoryKindTable::formWidth(kind);
    spec.objectName = QStringLiteral("directory-form-dialog");
    spec.allowed = inputs.canAct;
    const QString id = inputs.id;
    const QString parent = inputs.parent;
    spec.loader = [controller, id, parent] { return directoryFormLoad(controller, id, parent); };
    spec.body = [](std::any &value, std::function<void()> changed) -> QWidget * {
        // Cast to a reference, so the fields edit the value the dialog holds; a cast by value
        // would send the edits to a temporary copy.
        auto &held = std::any_cast<DirectoryFormValue &>(value);
        return desktopSystemDirectoryFields(held.form, held.editor, std::move(changed));
    };
    spec.submit = [controller](std::any value) { return directoryFormSave(controller, std::move(value)); };
    spec.opened = inputs.opened;
    // Compares content, not keystrokes: changing "A" to "AB" and back to "A" leaves the form clean
    // again.
    spec.dirty = [](const std::any &value) {
        const auto &held = std::any_cast<const DirectoryFormValue &>(value);
        return held.form.dump() != held.baseline;
    };
    spec.discardTitle = QStringLiteral("放弃未保存修改？");
    spec.discardMessage = QStringLiteral("有未保存的修改，确定放弃吗？");
    spec.discardWidth = 480;
    spec.failureText = [](std::exception_ptr failure) {
        try {
            // Rethrown to recover the type: a prepared failure already carries its final text, and
            // everything else is worded by failureListText.
            std::rethrow_exception(failure);
        } catch (const DirectoryFormFailure &prepared) {
            return prepared.text();
        } catch (...) {
            return failureListText(std::current_exception());
        }
    };
    spec.refresh = inputs.revision;
    co_await showDesktopActionDialog(page, std::move(spec));
}
