#pragma once

#include <QtCore/QList>
#include <QtCore/QMargins>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopErrorNotice;
class DesktopFormActionBar;
class DesktopFormPageHeader;
class DesktopModalDialog;
class DesktopStateStack;
class DesktopStatefulDialog;
class DesktopStateView;
class QVBoxLayout;

// The object names of a frame's parts, which tests and the shell find them by.
struct DesktopFormFrameNames
{
    QString dialog;
    QString header;
    QString actionBar;
    // The column that holds the notices above the form.
    QString editor;
    QString notices;
    QString errorNotice;
    QString successNotice;
    // The failed read of a stored record, with its retry, above the notices.
    QString loadFailure;
    // The loading and failure view.
    QString state;

    // "<stem>-dialog", "<stem>-header", "<stem>-action-bar", "<stem>-editor", "<stem>-notices",
    // "<stem>-error-notice", "<stem>-success-notice", "<stem>-load-failure", "<stem>-state".
    static DesktopFormFrameNames of(const QString &stem);
};

// What a form page gives its frame: where it shows, its texts, the form's sections (and, on a tab,
// the aside beside them) and what submit and cancel do.
struct DesktopFormFrameSpec
{
    // A modal dialog's content instead of a workspace tab page.
    bool asDialog = false;
    DesktopFormFrameNames names;

    // In a dialog.
    QString dialogTitle;
    int dialogWidth = 760;
    QString confirmLabel = QStringLiteral("确定");
    // The primary button ahead of "取消".
    bool confirmFirst = false;

    // On a tab.
    QString headerTitle;
    QString headerSubtitle;
    // Controls at the header's end (refresh, close), made by the page.
    QList<QWidget *> headerActions;
    QString submitLabel;
    // The action bar's own "取消" unless given.
    std::optional<QString> cancelLabel;
    // Shown beside the form from 1000 pixels up, below it otherwise.
    QWidget *aside = nullptr;
    std::optional<int> maxEditorWidth;
    // The loading and failure view takes the whole page, header and action bar too, rather than the
    // editor's place only.
    bool stateCoversPage = false;
    // On a tab, the notices and the form stand on a panel with this padding (and rounded corners)
    // rather than on the page's ground.
    std::optional<QMargins> tabPanelPadding;

    // The form's sections; the frame puts the notices above them.
    QWidget *form = nullptr;
    // Space between the notices and the form, and between the column's parts.
    int noticeGap = 4;
    int columnSpacing = 12;
    // The success notice also in the dialog (which usually closes once saved).
    bool successInDialog = true;
    // The least height of the loading and failure view, in the dialog and on the tab.
    int dialogStateHeight = 240;
    std::optional<int> tabStateHeight = 240;
    // What the loading view says.
    QString loadingText = QStringLiteral("加载中");

    std::function<void()> onSubmit;
    // A close request; in the dialog it is not passed on while the frame is busy.
    std::function<void()> onCancel;
};

// The frame every business form stands in: on a tab a form workspace with its header, the editor (and
// aside) and the sticky action bar; in a dialog the form dialog with its primary button. The error and
// success notices stand at the top of the form in both; a loading or failure view (with its retry) may
// show in the form's place. Busy (a save or an upload) shows on the primary button, refuses cancel and
// close, and may lock the form against input.
class DesktopFormFrame final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopFormFrame)

public:
    explicit DesktopFormFrame(DesktopFormFrameSpec spec, QWidget *parent = nullptr);

    DesktopModalDialog *dialog() const { return m_dialog; }
    DesktopFormActionBar *actionBar() const { return m_actionBar; }
    DesktopFormPageHeader *header() const { return m_header; }
    QWidget *form() const { return m_form; }
    QWidget *editor() const { return m_column; }
    bool asDialog() const { return m_spec.asDialog; }

    // The notices shown, each at most once; a repeated call with the same texts changes nothing.
    // A new error notice is brought into view in a scrolled form.
    void setNotices(const std::optional<QString> &error, const std::optional<QString> &success);
    // Changes the error notice only.
    void setErrorNotice(const std::optional<QString> &error);
    // An error notice that stands only while its fault does: `stands` is asked again at each
    // `reviewErrorNotice` (a form calls it after every change of its values), and the notice goes once
    // it answers false. Any other setting of the notices ends the condition.
    void setErrorNoticeWhile(const QString &error, std::function<bool()> stands);
    void reviewErrorNotice();
    // The notices as last set (the success one also where the dialog does not show it).
    const std::optional<QString> &errorNotice() const { return m_error; }
    const std::optional<QString> &successNotice() const { return m_success; }
    // The success notice of the form under `root` (a dialog's host, a tab's page): what a form that
    // closes once it saved said, for its closer to tell in a toast; none without a form or a notice.
    static std::optional<QString> successNoticeIn(const QWidget *root);
    // A failed read of the record the form edits, with its retry, shown above the notices while the form
    // stays; none hides it.
    void setLoadFailure(const std::optional<QString> &message, std::function<void()> retry);
    // Scrolls the notices into view, as a submit refused at once does itself (a refusal found after a
    // wait calls it).
    void revealNotices();
    // `busy`: progress on the primary button, cancel and close refused; `confirmEnabled` the primary's
    // state otherwise; `lockForm` makes the form (and aside) ignore input.
    void setBusy(bool busy, bool confirmEnabled, bool lockForm);
    bool isBusy() const { return m_busy; }
    // The form, or the loading view, or the failure with its retry instead of it. Repeating the shown
    // state changes nothing, so a retry button stays the one the user points at.
    void showForm();
    void showLoading();
    void showFailure(const QString &message, std::function<void()> retry);
    // The loading view while `loading`, else the failure with its retry, else the form. The retry runs
    // on a later turn, as the view it was tapped in goes with it.
    void showState(bool loading, const std::optional<QString> &failure, std::function<void()> retry);
    bool isShowingForm() const;
    DesktopStateView *stateView() const;

private:
    void buildDialog();
    void buildTab();
    void nameState(DesktopStateStack *states);
    void submit();
    bool focusInInvalidField() const;

    DesktopFormFrameSpec m_spec;
    QWidget *m_form = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_notices = nullptr;
    DesktopErrorNotice *m_loadFailure = nullptr;
    // The form's place, or the whole page, and the loading or failure view in it.
    DesktopStateStack *m_states = nullptr;
    DesktopStatefulDialog *m_statefulDialog = nullptr;
    DesktopModalDialog *m_dialog = nullptr;
    DesktopFormPageHeader *m_header = nullptr;
    DesktopFormActionBar *m_actionBar = nullptr;
    std::optional<QString> m_error;
    std::function<bool()> m_errorStands;
    std::optional<QString> m_success;
    std::optional<QString> m_shownError;
    std::optional<QString> m_shownSuccess;
    bool m_noticesShown = false;
    bool m_busy = false;
};
