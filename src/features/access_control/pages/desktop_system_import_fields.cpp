/*
 * Collects one Excel workbook and an update flag for the user import, fetches the template, and
 * afterwards shows the import's report. Input goes into a draft shared with whoever made the
 * widget, followed by the `changed` callback. Picking and downloading run through one coroutine
 * that admits a single job at a time and keeps its failure as text, and sync() redraws the
 * controls from the draft, the busy flag and that text. The free functions at the end store the
 * report, strip its markup and show it.
 */
#include "features/access_control/pages/desktop_system_import_fields.h"

#include "core/errors.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/forms/desktop_button.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtCore/QEvent>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

// Plain text is set because a QLabel otherwise guesses the format, and an error text holding tags
// could be drawn as markup.
QLabel *line(const QString &text, const QColor &color, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(DesktopThemeFonts::font(13));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

DesktopSystemImportFields::DesktopSystemImportFields(std::shared_ptr<DesktopSystemImportDraft> draft,
                                                     std::function<void()> changed,
                                                     std::function<QCoro::Task<void>()> downloadTemplate,
                                                     Picker pick, QWidget *parent)
    : QWidget(parent)
    , m_draft(std::move(draft))
    , m_changed(std::move(changed))
    , m_download(std::move(downloadTemplate))
    , m_pick(std::move(pick))
{
    setObjectName(QStringLiteral("system-import-fields"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(line(QStringLiteral("请选择 .xls 或 .xlsx 文件，导入前请使用模板核对内容。"),
                           DesktopPalette::secondaryText, QStringLiteral("system-import-note"), this));
    m_file = new DesktopButton(QString(), DesktopButton::Variant::Filled, this);
    m_file->setObjectName(QStringLiteral("system-import-file"));
    m_file->setIconName(QStringLiteral("upload_file"));
    layout->addWidget(m_file, 0, Qt::AlignLeft);
    m_update = new QCheckBox(QStringLiteral("更新已经存在的用户数据"), this);
    m_update->setObjectName(QStringLiteral("system-import-update"));
    m_update->setFont(DesktopThemeFonts::font(14));
    // Set before the signal is connected, so taking over the draft's flag does not count as a
    // change by the user.
    m_update->setChecked(m_draft->updateSupport);
    connect(m_update, &QCheckBox::toggled, this, [this](bool on) {
        m_draft->updateSupport = on;
        m_changed();
    });
    layout->addWidget(m_update);
    m_template = new DesktopButton(QStringLiteral("下载模板"), DesktopButton::Variant::Text, this);
    m_template->setObjectName(QStringLiteral("system-import-template"));
    layout->addWidget(m_template, 0, Qt::AlignLeft);
    m_working = line(QStringLiteral("正在处理"), DesktopPalette::secondaryText,
                     QStringLiteral("system-import-working"), this);
    layout->addWidget(m_working);
    m_errorLine = line(QString(), DesktopPalette::error, QStringLiteral("system-import-error"), this);
    layout->addWidget(m_errorLine);
    // Comes last because sync() touches the buttons, the check box and both lines, which must
    // exist by then. It also hides the two lines at the start.
    sync();
}

void DesktopSystemImportFields::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // sync() disables the check box explicitly, and Qt does not enable such a child again together
    // with its parent. Without this call it would stay disabled after the body is enabled again.
    if (event->type() == QEvent::EnabledChange) {
        sync();
    }
}

void DesktopSystemImportFields::pick()
{
    run(this, Work::pick);
}

void DesktopSystemImportFields::download()
{
    run(this, Work::download);
}

// Static with a QPointer because the widget can be destroyed while the job is awaited; after the
// await nothing of it may be touched before `self` is checked. Callers pass a live widget, so the
// first check reads it directly.
QCoro::Task<void> DesktopSystemImportFields::run(QPointer<DesktopSystemImportFields> self, Work work)
{
    if (self->m_busy || !self->isEnabled()) {
        co_return;
    }
    // Set before the first suspension, so a second press during the job returns at the check
    // above.
    self->m_busy = true;
    self->m_error.clear();
    self->sync();
    std::exception_ptr failure;
    try {
        QCoro::Task<void> running = work == Work::pick ? pickInto(self) : self->m_download();
        co_await std::move(running);
    } catch (...) {
        // Kept rather than handled here, so one check of `self` below covers both success and
        // failure.
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        self->m_error = failureListText(failure);
    }
    self->m_busy = false;
    self->sync();
}

QCoro::Task<void> DesktopSystemImportFields::pickInto(QPointer<DesktopSystemImportFields> self)
{
    QList<DesktopPickedLocalFile> files;
    if (self->m_pick) {
        QCoro::Task<QList<DesktopPickedLocalFile>> picking = self->m_pick();
        files = co_await std::move(picking);
    } else {
        // The picker is a local of the coroutine and so lives until the await below has finished.
        const DesktopFilePicker picker;
        QCoro::Task<QList<DesktopPickedLocalFile>> picking =
            picker.pickFiles(QStringList{QStringLiteral("xls"), QStringLiteral("xlsx")}, std::nullopt);
        files = co_await std::move(picking);
    }
    // An empty list leaves the draft and its earlier file as they are and reports no change.
    if (!self || files.isEmpty()) {
        co_return;
    }
    if (files.size() > 1) {
        // Caught in run(), which shows the text in the error line.
        throw StateError(QStringLiteral("请选择一个 Excel 文件"));
    }
    self->m_draft->file = files.first();
    self->m_changed();
}

void DesktopSystemImportFields::sync()
{
    // Work in progress and a disabled body block the controls alike; the buttons then get an empty
    // handler, the check box is disabled.
    const bool usable = isEnabled() && !m_busy;
    m_file->setText(m_draft->file ? m_draft->file->name : QStringLiteral("选择 Excel 文件"));
    QPointer<DesktopSystemImportFields> self(this);
    m_file->setOnPressed(usable ? std::function<void()>([self] {
        if (self) {
            self->pick();
        }
    })
                                : std::function<void()>());
    m_update->setEnabled(usable);
    m_template->setOnPressed(usable ? std::function<void()>([self] {
        if (self) {
            self->download();
        }
    })
                                    : std::function<void()>());
    m_working->setVisible(m_busy);
    m_errorLine->setText(m_error);
    m_errorLine->setVisible(!m_error.isEmpty());
}

// `report` is written only when the import succeeds. A failure goes on to the awaiting caller and
// leaves the optional as it was, so an empty report text can be told from no report.
QCoro::Task<void> storeImportReport(QCoro::Task<QString> importing,
                                    std::shared_ptr<std::optional<QString>> report)
{
    *report = co_await std::move(importing);
}

QString cleanedSystemImportReport(const QString &report)
{
    static const QRegularExpression lineBreak(QStringLiteral("<br\\s*/?>"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString cleaned = report;
    // Line breaks must be replaced first, because the general pattern matches them too and would
    // join the lines. "a<br/>b<b>c</b>" first becomes "a", a line break and "b<b>c</b>", then the
    // second line becomes "bc".
    cleaned.replace(lineBreak, QStringLiteral("\n"));
    cleaned.remove(tag);
    return cleaned;
}

// Shows the text as it is given; removing the tags is the caller's step, through
// cleanedSystemImportReport().
QCoro::Task<void> showDesktopSystemImportReport(QWidget *context, QString report,
                                                std::function<void(DesktopModalRoute *route)> opened)
{
    const DesktopModalStack::Builder builder = [report, opened](DesktopModalRoute *route) -> QWidget * {
        auto *dialog = new DesktopDetailDialog(QStringLiteral("用户导入结果"));
        dialog->setObjectName(QStringLiteral("system-import-report"));
        auto *text = new QLabel(report.trimmed().isEmpty() ? QStringLiteral("导入完成") : report);
        text->setObjectName(QStringLiteral("system-import-report-text"));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setFont(DesktopThemeFonts::font(14));
        dialog->setContent(text);
        dialog->setCloseLabel(QStringLiteral("关闭"));
        dialog->setShowCloseAction(true);
        dialog->setDialogWidth(520);
        // The close handler may run after the route is gone, so it holds a QPointer and then does
        // nothing.
        QPointer<DesktopModalRoute> shown(route);
        dialog->setOnClose([shown] {
            if (shown) {
                shown->close();
            }
        });
        if (opened) {
            opened(route);
        }
        return dialog;
    };
    // `builder` is a local of this coroutine and stays alive until the awaited call completes.
    co_await openDesktopModalRoute(context, builder);
}
