/*
 * Runs the dialogs in which the settlement form lets the user choose a project or an option, and
 * the one that lists the lines behind a cost. Both choosers turn their input into a picker spec,
 * await the dialog, and map the first returned key back to the caller's own list, giving nullopt
 * when nothing was picked. The cost dialog opens in its loading state while a detached coroutine
 * awaits the lines, then turns to rows, an empty message or a failure. That coroutine can outlast
 * the dialog, so it reaches the widgets only through QPointer.
 */
#include "features/settlements/pages/settlement_choosers.h"

#include "core/async/ignoring_failure.h"
#include "core/dict/desktop_dictionary_labels.h"
#include "features/settlements/settlement_figures.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/dialogs/desktop_picker_dialog.h"
#include "kit/dialogs/desktop_stateful_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/layout/desktop_scroll_content.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtCore/QPointer>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

// Plain text format keeps markup in a title or name from being rendered; the colour goes in
// through the palette's WindowText role, which QLabel uses for its text.
QLabel *plainLabel(const QString &text, int pixelSize, const QColor &color,
                   QFont::Weight weight = QFont::Normal)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(DesktopThemeFonts::font(pixelSize, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// One line of the cost detail: its title, the facts it has below, and its amount.
QWidget *costDetailRow(const DesktopSettlementCostDetail &line, int index)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("settlement-cost-detail-row-") + QString::number(index));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 10, 4, 10);
    layout->setSpacing(16);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    const QString title =
        line.sourceTitle.trimmed().isEmpty() ? QStringLiteral("成本来源") : line.sourceTitle;
    auto *titleLabel = plainLabel(title, 14, DesktopPalette::primaryText);
    titleLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    QStringList facts;
    // A blank status skips the dictionary lookup and stays empty, so the loop below drops it like
    // any other blank fact. With a blank creator, the subtitle is just the type name and the
    // status label joined by one dot.
    const QString status =
        line.approveStatus.trimmed().isEmpty() ? QString() : desktopApproveStatusLabel(line.approveStatus);
    for (const QString &fact : {line.sourceTypeName, line.createByName, status}) {
        if (!fact.trimmed().isEmpty()) {
            facts.append(fact.trimmed());
        }
    }
    if (!facts.isEmpty()) {
        auto *subtitle = plainLabel(facts.join(QStringLiteral(" · ")), 12, DesktopPalette::secondaryText);
        subtitle->setWordWrap(true);
        texts->addWidget(subtitle);
    }
    // The texts take the stretch, so a long title wraps within the width left over by the amount.
    layout->addLayout(texts, 1);
    auto *amount = plainLabel(formatSettlementAmount(line.amount, true), 14, DesktopPalette::primaryText,
                              QFont::DemiBold);
    amount->setObjectName(QStringLiteral("settlement-cost-detail-amount-") + QString::number(index));
    layout->addWidget(amount, 0, Qt::AlignVCenter);
    return row;
}

QWidget *thinLine()
{
    auto *line = new QFrame;
    line->setFixedHeight(1);
    // A plain widget leaves its background to its parent unless told to fill it; without this the
    // Window colour set below would not show.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, DesktopPalette::divider);
    line->setPalette(palette);
    return line;
}

// Awaits the lines and moves the dialog out of its loading state. The task is taken by value, so
// the coroutine frame owns it for as long as the wait lasts.
QCoro::Task<void> fillCostDetail(QPointer<DesktopStatefulDialog> dialog, QPointer<QVBoxLayout> rows,
                                 QCoro::Task<QList<DesktopSettlementCostDetail>> pending)
{
    // Stays nullopt when the await throws, which keeps a failed load apart from a successful one
    // with no lines.
    std::optional<QList<DesktopSettlementCostDetail>> lines;
    try {
        lines = co_await std::move(pending);
    } catch (...) {
    }
    // The dialog may have been closed during the await, so both pointers are tested before
    // anything touches them.
    if (!dialog || !rows) {
        co_return;
    }
    if (!lines) {
        dialog->showFailure(QStringLiteral("成本明细加载失败，请关闭后重试"), {});
        co_return;
    }
    if (lines->isEmpty()) {
        dialog->states()->showMessage(QStringLiteral("暂无明细"));
        co_return;
    }
    // Dividers go between rows only: three lines give two dividers, none above the first or below
    // the last.
    for (int index = 0; index < lines->size(); ++index) {
        if (index > 0) {
            rows->addWidget(thinLine());
        }
        rows->addWidget(costDetailRow(lines->at(index), index));
    }
    // Takes up the spare height, so a short list sits at the top instead of spreading over the
    // scroll area.
    rows->addStretch();
    dialog->showBody();
}

// Holds its own copy of the builder in the coroutine frame, since the caller's local one is gone
// once showSettlementCostDetail returns. A null context opens nothing.
QCoro::Task<void> runCostDetail(QPointer<QWidget> context, DesktopModalStack::Builder builder)
{
    if (context) {
        co_await openDesktopModalRoute(context, builder);
    }
}

} // namespace

// The arguments are taken by value because the list is read again after the dialog closes, long
// after the caller's temporaries may be gone.
QCoro::Task<std::optional<DesktopSettlementProject>>
pickSettlementProject(QWidget *context, QList<DesktopSettlementProject> projects, QString selectedId)
{
    DesktopPickerSpec spec;
    spec.objectName = QStringLiteral("settlement-project-picker");
    spec.title = QStringLiteral("选择项目");
    spec.width = 680;
    spec.height = 460;
    spec.searchHint = QStringLiteral("按项目名称或客户名称搜索");
    spec.emptyText = QStringLiteral("暂无匹配项目");
    for (const DesktopSettlementProject &project : projects) {
        spec.entries.append({project.projectId, project.projectName,
                             project.clientName.trimmed().isEmpty() ? QString() : project.clientName});
    }
    // The picker hands the trimmed text; name and client are read together, in lower case.
    spec.matches = [](const DesktopPickerEntry &entry, const QString &keyword) {
        // The joining space lets one keyword run across both fields: title "Tower A" with client
        // "North" reads "tower a north", which the keyword "A NO" matches.
        return (entry.title + QLatin1Char(' ') + entry.detail).toLower().contains(keyword.toLower());
    };
    if (!selectedId.isEmpty()) {
        spec.selected = {selectedId};
    }
    QCoro::Task<std::optional<DesktopPickerChoice>> picking =
        showDesktopPickerDialog(context, std::move(spec));
    const std::optional<DesktopPickerChoice> chosen = co_await std::move(picking);
    if (!chosen || chosen->keys.isEmpty()) {
        co_return std::nullopt;
    }
    // Only the id comes back from the picker, so the full record is looked up in the kept list; an
    // id that is not there counts as no choice.
    for (const DesktopSettlementProject &project : projects) {
        if (project.projectId == chosen->keys.first()) {
            co_return project;
        }
    }
    co_return std::nullopt;
}

// The result is an index into the options as passed in, so the caller must read it against a list
// in that same order.
QCoro::Task<std::optional<int>> pickSettlementOption(QWidget *context, QString objectName, QString title,
                                                     QList<SettlementOption> options, QString selectedKey)
{
    DesktopPickerSpec spec;
    spec.objectName = objectName;
    spec.title = title;
    spec.width = 520;
    spec.height = 400;
    // Each option is keyed by its place: two ratios may share an id that is empty.
    for (int index = 0; index < options.size(); ++index) {
        spec.entries.append({QString::number(index), options.at(index).label, options.at(index).detail});
        // An empty selected key marks nothing; without the first test it would mark each option
        // whose own key is empty.
        if (!selectedKey.isEmpty() && options.at(index).key == selectedKey) {
            spec.selected.insert(QString::number(index));
        }
    }
    QCoro::Task<std::optional<DesktopPickerChoice>> picking =
        showDesktopPickerDialog(context, std::move(spec));
    const std::optional<DesktopPickerChoice> chosen = co_await std::move(picking);
    if (!chosen || chosen->keys.isEmpty()) {
        co_return std::nullopt;
    }
    bool read = false;
    const int index = chosen->keys.first().toInt(&read);
    // The key is text made from an index above; one that does not parse or falls outside the list
    // ends as no choice rather than a bad index.
    if (!read || index < 0 || index >= options.size()) {
        co_return std::nullopt;
    }
    co_return index;
}

// Returns without waiting for the dialog to close. The title is copied into the builder, so the
// reference need not outlive the call.
void showSettlementCostDetail(QWidget *context, const QString &title,
                              QCoro::Task<QList<DesktopSettlementCostDetail>> pending)
{
    // A QCoro task can be moved but not copied, while the builder is copied on its way to the
    // route. The shared pointer lets each copy of the lambda refer to the same task.
    auto kept =
        std::make_shared<std::optional<QCoro::Task<QList<DesktopSettlementCostDetail>>>>(std::move(pending));
    const QString dialogTitle = title + QStringLiteral("明细");
    const DesktopModalStack::Builder builder = [kept, dialogTitle](DesktopModalRoute *route) -> QWidget * {
        auto *body = new QScrollArea;
        body->setObjectName(QStringLiteral("settlement-cost-detail-list"));
        body->setFrameShape(QFrame::NoFrame);
        body->setWidgetResizable(true);
        body->setFixedSize(760, 480);
        auto *content = new QWidget;
        auto *rows = new QVBoxLayout(content);
        rows->setContentsMargins(0, 0, 8, 0);
        rows->setSpacing(0);
        setDesktopScrollContent(body, content);
        auto *frame = new DesktopStatefulDialog(dialogTitle, body);
        frame->setObjectName(QStringLiteral("settlement-cost-detail"));
        DesktopModalDialog *dialog = frame->dialog();
        dialog->setDialogWidth(808);
        dialog->setConfirmLabel(QStringLiteral("关闭"));
        // With nothing to confirm, the confirm button serves as the close button and the cancel
        // button is hidden; both callbacks still lead to the same close.
        dialog->cancelButton()->hide();
        // The callbacks may outlive the route, so they hold it weakly and do nothing once it is
        // gone.
        QPointer<DesktopModalRoute> guarded(route);
        const auto close = [guarded] {
            if (guarded) {
                guarded->close();
            }
        };
        dialog->setOnConfirm(close);
        dialog->setOnCancel(close);
        // Has to come before the fill starts: a QCoro task runs at once, and if the lines are
        // already there it reaches showBody within the call below. Set afterwards, the loading
        // state would cover the finished rows.
        frame->showLoading(QStringLiteral("加载成本明细"));
        // The task can be consumed only once; the reset keeps a further call of the builder from
        // moving it out again.
        if (*kept) {
            ignoringFailure(fillCostDetail(frame, rows, std::move(**kept)));
            kept->reset();
        }
        return frame;
    };
    ignoringFailure(runCostDetail(context, builder));
}
