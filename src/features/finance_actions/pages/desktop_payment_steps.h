#pragma once

#include "core/files/desktop_file_choosers.h"

#include <QCoro/QCoroTask>

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <optional>

class DesktopButton;
class DesktopFormFrame;
class DesktopModalRoute;
class QLabel;
class QWidget;

// What a payment dialog says and asks of its controller, for the two steps it runs through.
struct DesktopPaymentStepsSpec
{
    // The object-name stem of the dialog and its parts ("<name>-dialog", "<name>-export", …).
    QString name;
    int width = 1100;
    // The frame's title and primary button in the edit step and in the confirm step.
    QString editTitle;
    QString confirmTitle;
    QString editConfirm;
    QString confirmConfirm;
    // The primary button while the payment is being sent; the step's own label without it.
    QString submittingConfirm;
    // The cancel button in the confirm step, which goes back to the edit step; "取消" without it.
    QString confirmCancel;
    // The preview export's button, its label while it runs and the saved workbook's list name.
    QString exportLabel;
    QString exportingLabel = QStringLiteral("正在导出");
    QString exportName;

    // The controller's state, asked on every sync.
    std::function<bool()> submitting;
    std::function<bool()> controllerExporting;
    // Whether the primary button and the export may be pressed now (a loaded preview whose amounts
    // hold, say), the dialog being idle besides.
    std::function<bool()> confirmEnabled;
    std::function<bool()> exportEnabled;
    // Whether paying is still allowed (the page shown, its pay right held).
    std::function<bool()> mayPay;
    // A state in the body's place: loading with its text, or a failure with its retry; none shows the
    // body. Without it the body always shows.
    struct BodyState
    {
        bool loading = false;
        QString text;
        std::function<void()> retry = {};
    };
    std::function<std::optional<BodyState>()> bodyState = {};
    // What the loading view says.
    QString loadingText = QStringLiteral("加载中");

    // What the preview's export writes that the user may change afterwards (the typed amounts, say);
    // once it differs from what was exported, the export's message no longer holds and goes. Without
    // it nothing exported can change.
    std::function<QString()> exportedFigures = {};
    // The payment; true once the service took it.
    std::function<QCoro::Task<bool>()> submit;
    // The controller the payment is sent from, which marks a payment whose answer never came
    // (WriteOutcome): the next send asks first, and the dialog then closes with true so that the list
    // behind reads whether it was paid.
    QPointer<QObject> writer = nullptr;
    // The preview workbook, none when refused (the controller keeps why).
    std::function<QCoro::Task<std::optional<QByteArray>>()> exportBytes;
    // The step changed or the dialog's own export started or ended: what the body locks follows
    // (the amounts lock in the confirm step and while the preview is exported).
    std::function<void()> changed = {};
    DesktopSaveLocationChooser chooser = systemSaveLocationChooser();
};

// The two steps of a payment dialog on the form frame, for any payment over a previewing controller:
// the edit step (its primary button goes on to the confirm step; cancel and the close icon close the
// dialog with false) and the confirm step (its primary button sends the payment and closes with true
// once taken; cancel goes back with everything kept). A payment whose outcome is unknown keeps the
// dialog open with the controller's words; pressing again asks before it is sent, and closing then
// answers true. Busy while the payment is sent or the preview is
// exported: the primary button shows progress, and neither cancel, the close icon, Escape nor the
// barrier close the dialog. The preview's export saves the workbook through `saveDesktopExcelExport`
// and tells the outcome in its message ("付款预览已导出", "已取消保存", "保存文件失败，请重试") until
// the figures it exported change.
class DesktopPaymentSteps final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopPaymentSteps)

public:
    // `body` is the dialog's content, which the definition fills (its export bar included).
    DesktopPaymentSteps(DesktopPaymentStepsSpec spec, QWidget *body, DesktopModalRoute *route);
    ~DesktopPaymentSteps() override;

    // The dialog to show; the route's content.
    DesktopFormFrame *frame() const { return m_frame; }
    // The export button and its message, for the body to place.
    QWidget *exportBar() const { return m_exportBar; }
    DesktopButton *exportButton() const { return m_exportButton; }
    QLabel *exportMessage() const { return m_exportMessage; }

    bool isConfirming() const { return m_confirming; }
    bool isExporting() const { return m_exporting; }
    bool isBusy() const;

    // Shows the state again (the controller changed, or what the primary button depends on).
    void sync();
    // What the primary button and the cancel button do in the current step.
    void confirm();
    void cancel();
    void startExport();

private:
    static QCoro::Task<void> runSubmit(QPointer<DesktopPaymentSteps> self);
    static QCoro::Task<void> runExport(QPointer<DesktopPaymentSteps> self);
    void setConfirming(bool confirming);
    void setExporting(bool exporting);

    DesktopPaymentStepsSpec m_spec;
    QPointer<DesktopModalRoute> m_route;
    DesktopFormFrame *m_frame = nullptr;
    QWidget *m_exportBar = nullptr;
    DesktopButton *m_exportButton = nullptr;
    QLabel *m_exportMessage = nullptr;
    // The figures the last export wrote, while its message shows.
    std::optional<QString> m_figuresExported;
    bool m_confirming = false;
    bool m_exporting = false;
    bool m_maybePaid = false;
};
