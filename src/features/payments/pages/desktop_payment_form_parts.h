#pragma once

#include "core/change_notifier.h"
#include "core/files/desktop_file_choosers.h"
#include "core/files/upload_result.h"
#include "core/json.h"
#include "features/payments/desktop_payment_form.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <exception>
#include <functional>
#include <optional>

class DesktopFormActionBar;
class DesktopFormField;
class DesktopFormSection;
class DesktopModalDialog;
class DesktopReadonlyInput;
class DesktopSelectInput;
class DesktopSelectMenu;
class DesktopStateView;
class DesktopTextInput;
class QStackedLayout;
class QVBoxLayout;
struct DesktopAttachmentItem;

// What the project and general payment form pages share: their selects, field and section layout,
// the frame (tab or dialog) with the notices at the top, the fixed invoice statuses and the checks
// and texts that read the same on both forms.

enum class DesktopPaymentFormMode
{
    create,
    edit,
    resubmit
};

namespace DesktopPaymentFormTexts {
inline const QString editLoadRequired = QStringLiteral("请先完整加载原付款单");
inline const QString amountNotPositive = QStringLiteral("付款金额必须大于 0");
inline const QString resubmitFailed = QStringLiteral("重新提交失败");
inline const QString createRefused = QStringLiteral("当前无新增权限");
inline const QString editRefused = QStringLiteral("当前无修改权限");
inline const QString invoiceNotRequired = QStringLiteral("not_required");
} // namespace DesktopPaymentFormTexts

// The texts of a mode for the form's subject ("项目付款", "综合付款"): the header, the primary button and
// the success notice.
struct DesktopPaymentModeTexts
{
    QString title;
    QString submitLabel;
    QString success;
};
DesktopPaymentModeTexts desktopPaymentModeTexts(DesktopPaymentFormMode mode, const QString &subject);
// Why a save may not start: the permission, then (editing) the unread payment, then the form's first
// failing check; none when it may.
std::optional<QString> desktopPaymentSaveRefusal(DesktopPaymentFormMode mode, bool permitted,
                                                 bool draftLoaded,
                                                 const std::function<std::optional<QString>()> &firstFailure);

// "未开", "已开", "无需" in this order.
const QList<DesktopPaymentOption> &desktopPaymentInvoiceStatuses();
// The first option whose value equals the trimmed value; none for a blank or unknown one.
std::optional<DesktopPaymentOption> desktopPaymentOptionOf(const QList<DesktopPaymentOption> &options,
                                                           const std::optional<QString> &value);
// Only a plain decimal (digits with an optional fraction) greater than zero, after trimming.
bool desktopPaymentAmountIsPositive(const QString &text);
// The permission refusal of the mode.
QString desktopPaymentRefusalText(DesktopPaymentFormMode mode);
// The queue rows: id the local path, the file name and the status ("待上传" … or the over-limit text).
QList<DesktopAttachmentItem>
desktopPaymentAttachmentItems(const QList<DesktopPaymentAttachment> &attachments);
// A failed attachment pick or upload as the form shows it.
QString desktopPaymentAttachmentFailureText(std::exception_ptr failure);
// Sets each input's text as the program (no change mark).
void setDesktopPaymentTexts(const QList<QPair<DesktopTextInput *, QString>> &texts);
// What a resubmission records: the record's body and its attachments' object-storage ids in order.
Json desktopPaymentResubmitSnapshot(Json body, const QStringList &ossIds);

// A drop-down of options: shows the chosen label, "请选择", or "暂无可选项" for an empty list; usable
// when the list is not empty and no save runs. The chosen label stays shown when it is not listed.
class DesktopPaymentSelect final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopPaymentSelect)

public:
    // `name` prefixes the object names: "-input", "-menu", "-option-<value>".
    DesktopPaymentSelect(const QString &name, QObject *parent);

    DesktopSelectInput *input() const { return m_input; }
    // The control a field holds.
    DesktopSelectMenu *menu() const { return m_menu; }
    // Called with the entry chosen from the menu.
    void setOnChosen(std::function<void(const DesktopPaymentOption &)> action);
    void show(const QList<DesktopPaymentOption> &choices, const std::optional<DesktopPaymentOption> &chosen,
              bool submitting);
    const QList<DesktopPaymentOption> &choices() const { return m_choices; }

private:
    void open();

    QString m_name;
    DesktopSelectInput *m_input;
    DesktopSelectMenu *m_menu;
    QList<DesktopPaymentOption> m_choices;
    std::optional<DesktopPaymentOption> m_chosen;
    bool m_enabled = false;
    std::function<void(const DesktopPaymentOption &)> m_onChosen;
};

// Fields and borderless sections laid out for the presentation: side labels in the dialog, top labels
// on the tab, two fields a row unless full width.
class DesktopPaymentFormLayout final
{
public:
    // A control and the labelled field that holds it.
    template <typename Control>
    struct Field
    {
        Control *control = nullptr;
        DesktopFormField *field = nullptr;
    };

    explicit DesktopPaymentFormLayout(bool asDialog);

    DesktopFormField *field(const QString &label, QWidget *control, bool required,
                            bool fullWidth = false) const;
    DesktopFormSection *section(const QString &title, const QList<QWidget *> &fields) const;
    // The select (owned by `owner`) in a field named `name` + "-field".
    Field<DesktopPaymentSelect> select(QObject *owner, const QString &name, const QString &label,
                                       bool required,
                                       std::function<void(const DesktopPaymentOption &)> chosen) const;
    // A text input named `name` + "-input" that marks the tab changed when the user types; `edited`
    // hears the user's text.
    Field<DesktopTextInput> text(const QString &name, const QString &label, const QString &hint,
                                 bool required, std::function<void(const QString &)> edited, int lines = 1,
                                 bool fullWidth = false) const;
    // A read-only box named `name`.
    Field<DesktopReadonlyInput> readonly(const QString &name, const QString &label, bool required,
                                         const QString &value = {}, const QString &placeholder = {}) const;

private:
    bool m_asDialog;
};

struct DesktopPaymentFormFrameSpec
{
    bool asDialog = false;
    // Prefixes the object names ("-dialog", "-header", "-action-bar", "-notices", "-error-notice", …).
    QString name;
    QString dialogTitle;
    int dialogWidth = 760;
    QString headerTitle;
    QString submitLabel;
    // The form's sections; the frame puts the notices above them.
    QWidget *form = nullptr;
    std::function<void()> onSubmit;
    std::function<void()> onCancel;
};

// The frame of a payment form: on a tab a form workspace with the mode's title and an action bar, in
// a dialog the form dialog with "确定"; the notices stand at the top of the form in both. It may show a
// loading or failure view in place of the form.
class DesktopPaymentFormFrame final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopPaymentFormFrame)

public:
    explicit DesktopPaymentFormFrame(DesktopPaymentFormFrameSpec spec, QWidget *parent = nullptr);

    DesktopModalDialog *dialog() const { return m_dialog; }
    DesktopFormActionBar *actionBar() const { return m_actionBar; }
    QWidget *form() const { return m_form; }
    void setNotices(const std::optional<QString> &error, const std::optional<QString> &success);
    // `busy`: progress on the primary button, cancel and close refused; `confirmEnabled` the primary's
    // state otherwise; `lockForm` makes the form ignore input.
    void setBusy(bool busy, bool confirmEnabled, bool lockForm);
    // The form, or the loading surface, or the failure with its retry instead of it.
    void showForm();
    void showLoading();
    void showFailure(const QString &message, std::function<void()> retry);

private:
    DesktopPaymentFormFrameSpec m_spec;
    QWidget *m_form = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_notices = nullptr;
    QStackedLayout *m_stack = nullptr;
    DesktopStateView *m_state = nullptr;
    // "loading", "error:" and the message, or empty while the form shows.
    QString m_stateKey;
    DesktopModalDialog *m_dialog = nullptr;
    DesktopFormActionBar *m_actionBar = nullptr;
    std::optional<QString> m_shownError;
    std::optional<QString> m_shownSuccess;
    bool m_noticesShown = false;
};

// The attachments of a payment form and the work on them (picking, uploading, retrying), one run at
// a time: while one runs nothing is added, retried or removed, since its next progress list would
// undo the change. Runs report busy and changes to the edit scope of the place.
class DesktopPaymentAttachmentList final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopPaymentAttachmentList)

public:
    // The controller's upload of the pending entries, reporting each progress list.
    using Upload = std::function<QCoro::Task<QList<DesktopPaymentAttachment>>(
        QList<DesktopPaymentAttachment>, DesktopPaymentAttachmentsChanged)>;
    struct Hooks
    {
        Upload upload;
        // Another run may not start now (a save runs).
        std::function<bool()> refused;
        // Files were taken: the limit's text when some were left out, else none.
        std::function<void(std::optional<QString> limitNotice)> onPicked;
        // A run failed, or the list was full: the text to show.
        std::function<void(QString)> onFailed;
    };

    static inline const QString limitText = QStringLiteral("最多上传 5 个附件");

    // `limit`: the most entries the list holds; none for no limit.
    DesktopPaymentAttachmentList(QWidget *place, DesktopFilePicker picker, std::optional<int> limit,
                                 Hooks hooks, QObject *parent = nullptr);

    const QList<DesktopPaymentAttachment> &attachments() const { return m_attachments; }
    // The stored files of an edited payment.
    void replace(QList<DesktopPaymentAttachment> attachments);
    bool isRunning() const { return m_running; }
    void browse();
    // Resets the failed entry to pending and uploads the list again.
    void retry(const QString &localPath);
    // Drops every entry with the path; refused while a run goes on.
    void remove(const QString &localPath);
    // Every entry uploaded with an object-storage id.
    bool allUploaded() const;
    QStringList ossIds() const;

private:
    QCoro::Task<void> runBrowse();
    QCoro::Task<void> upload();
    void setRunning(bool running);
    bool isRefused() const;

    QPointer<QWidget> m_place;
    DesktopFilePicker m_picker;
    std::optional<int> m_limit;
    Hooks m_hooks;
    QList<DesktopPaymentAttachment> m_attachments;
    bool m_running = false;
};

// Takes the supplier as the payee: its name and bank data (empty when absent) fill the form's values
// and the three inputs.
template <typename Values>
void takeDesktopPaymentSupplier(Values &values, const DesktopPaymentSupplier &supplier,
                                DesktopTextInput *payee, DesktopTextInput *bankName,
                                DesktopTextInput *bankAccount)
{
    values.supplier = supplier;
    values.payeeName = supplier.supplierName;
    values.bankName = supplier.bankName.value_or(QString());
    values.bankAccount = supplier.bankAccount.value_or(QString());
    setDesktopPaymentTexts(
        {{payee, values.payeeName}, {bankName, values.bankName}, {bankAccount, values.bankAccount}});
}

// Takes the chosen option into its value, marking the tab changed when the code differs.
inline void chooseDesktopPaymentOption(const QWidget *place, std::optional<DesktopPaymentOption> &value,
                                       const DesktopPaymentOption &option)
{
    DesktopWorkspaceEditScope::markValueChanged(place, value ? value->value : QString(), option.value);
    value = option;
}

// A simple dialog listing the labels; completes with the index of the chosen one, none when dismissed.
QCoro::Task<std::optional<int>> showDesktopPaymentChoiceDialog(QWidget *context, QString title,
                                                               QStringList labels, QString name);
