/*
 * Builds the body of a detail dialog from sections of labelled values, with an attachment list
 * that can stand in place of a value. Each section becomes a titled block in which runs of plain
 * fields share one grid and an attachments field gets a row of its own. The attachment list
 * follows the list controller's change notices and draws itself anew from the state, but only when
 * a text signature of its content differs from the last one. The state is a plain pointer that is
 * good only as long as the controller is there, so the guarded controller pointer has to be tested
 * before the state is used.
 */
#include "kit/list_page/desktop_list_detail_content.h"

#include "core/async/ignoring_failure.h"
#include "core/list/desktop_totalled_list_controller.h"
#include "kit/detail/desktop_detail_fields.h"
#include "kit/detail/desktop_detail_section.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/forms/desktop_button.h"
#include "kit/preview/desktop_attachment_preview_dialog.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

namespace {

// The format is fixed to plain text, as a QLabel left to guess would show a text that looks like
// HTML as markup. The color goes into the label's own copy of its palette.
QLabel *plainLabel(const QString &text, const QColor &color)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(DesktopThemeFonts::font(14));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// Sums up what sync() would draw, with the same order of cases: loading goes before an error, an
// error before the files. Two files give "files", "1|a.pdf|u1" and "2|b.pdf|u2" on three lines; no
// files give just "files". The id and the url count although only the name is shown, as each
// button keeps its own copy of the attachment for the preview. Anything more that sync() comes to
// draw has to be added here, or a change of it would not show.
QString signatureOf(const DesktopTotalledListState &state)
{
    if (state.isAttachmentsLoading()) {
        return QStringLiteral("loading");
    }
    if (state.attachmentsError()) {
        return QStringLiteral("error:") + *state.attachmentsError();
    }
    QStringList parts{QStringLiteral("files")};
    for (const DesktopApprovalCommentAttachment &attachment : state.attachmentPreviews()) {
        parts.append(attachment.id + QLatin1Char('|') + attachment.name + QLatin1Char('|') + attachment.url);
    }
    return parts.join(QLatin1Char('\n'));
}

// The label column of the detail fields, then the attachment list.
QWidget *attachmentsRow(const DesktopListDetailField &field, DesktopTotalledListState *state)
{
    const QString &label = field.label;
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("list-detail-attachments-row"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(DesktopDetailField::gap);
    QLabel *title = plainLabel(label, DesktopPalette::secondaryText);
    // The label width and the gap are those of the detail fields, so the files line up with the
    // values of the grids around them.
    title->setFixedWidth(DesktopDetailField::labelColumnWidth());
    layout->addWidget(title, 0, Qt::AlignTop);
    layout->addWidget(new DesktopListDetailAttachments(state, field.attachmentsRetryTip), 1);
    return row;
}

} // namespace

// The value stays empty: the builder tests `attachments` first and then reads only the label and
// the retry tip, so neither the value nor `fullWidth` has a say in such a field.
DesktopListDetailField DesktopListDetailField::attachmentsField(const QString &label, const QString &retryTip)
{
    return DesktopListDetailField{label, QString(), true, true, retryTip};
}

// A null state gives a null controller, and the widget then stays empty: nothing is connected and
// sync() leaves at once.
DesktopListDetailAttachments::DesktopListDetailAttachments(DesktopTotalledListState *state, QString retryTip,
                                                           QWidget *parent)
    : QWidget(parent)
    , m_controller(state ? state->listController() : nullptr)
    , m_state(state)
    , m_retryTip(std::move(retryTip))
{
    setObjectName(QStringLiteral("list-detail-attachments"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(4);
    if (m_controller) {
        connect(m_controller, &ChangeNotifier::changed, this, &DesktopListDetailAttachments::sync);
    }
    // The notifier tells only of later changes, so what the state holds already is drawn here.
    sync();
}

// Reads the names back from the buttons, found by the object name that sync() gives them, so the
// two names must stay the same. The list is empty while the files load, after a failure and when
// there are none.
QStringList DesktopListDetailAttachments::fileNames() const
{
    QStringList names;
    for (const DesktopButton *button :
         findChildren<DesktopButton *>(QStringLiteral("list-detail-attachment"))) {
        names.append(button->text());
    }
    return names;
}

void DesktopListDetailAttachments::sync()
{
    if (!m_controller) {
        return;
    }
    // Rebuilt only when what it shows changed: a rebuild would drop a pressed button under the mouse.
    const QString signature = signatureOf(*m_state);
    // The test of the body makes the first call build, when there is nothing to keep yet.
    if (m_body && signature == m_signature) {
        return;
    }
    m_signature = signature;
    delete m_body;
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    if (m_state->isAttachmentsLoading()) {
        auto *bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("list-detail-attachments-loading"));
        // A range from 0 to 0 makes the bar run without an end, as the progress is not known.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(4);
        layout->addWidget(bar);
    } else if (m_state->attachmentsError()) {
        QPointer<DesktopListControllerBase> controller = m_controller;
        DesktopTotalledListState *state = m_state;
        // Works on copies of the two pointers and not on this widget, and asks for the attachments
        // only while the controller is there.
        const auto retry = [controller, state] {
            if (controller) {
                ignoringFailure(state->refreshAttachments());
            }
        };
        // Both forms carry the same object name, so a lookup by name finds the failure whichever
        // of them is shown.
        if (m_retryTip.isEmpty()) {
            auto *notice = new DesktopErrorNotice(QStringLiteral("附件信息加载失败"));
            notice->setObjectName(QStringLiteral("list-detail-attachments-error"));
            notice->setOnRetry(retry);
            layout->addWidget(notice);
        } else {
            auto *line = new QWidget;
            line->setObjectName(QStringLiteral("list-detail-attachments-error"));
            auto *lineLayout = new QHBoxLayout(line);
            lineLayout->setContentsMargins(0, 0, 0, 0);
            lineLayout->setSpacing(6);
            lineLayout->addWidget(plainLabel(QStringLiteral("附件信息加载失败"), DesktopPalette::error));
            auto *again = new DesktopIconButton(QStringLiteral("refresh"), m_retryTip, 28, 16);
            again->setObjectName(QStringLiteral("list-detail-attachments-retry"));
            again->setOnPressed(retry);
            lineLayout->addWidget(again);
            lineLayout->addStretch(1);
            layout->addWidget(line);
        }
    } else if (m_state->attachmentPreviews().isEmpty()) {
        QLabel *none = plainLabel(QStringLiteral("-"), DesktopPalette::primaryText);
        none->setObjectName(QStringLiteral("list-detail-attachments-none"));
        layout->addWidget(none);
    } else {
        for (const DesktopApprovalCommentAttachment &attachment : m_state->attachmentPreviews()) {
            auto *button = new DesktopButton(attachment.name, DesktopButton::Variant::Text);
            button->setObjectName(QStringLiteral("list-detail-attachment"));
            button->setIconName(QStringLiteral("attach_file"));
            // The press handler keeps a copy of the attachment, so it does not depend on the
            // state's list staying as it is, and a guard on this widget, which the preview is
            // shown for.
            QPointer<QWidget> context(this);
            button->setOnPressed([context, attachment] {
                if (!context) {
                    return;
                }
                const DesktopAttachmentPreviewResult result =
                    DesktopAttachmentPreviewGateway::instance().prepareCommentAttachment(attachment);
                ignoringFailure(showDesktopAttachmentPreview(context, result));
            });
            // Left alignment keeps the button as wide as its name; the layout would otherwise
            // stretch it over the whole row.
            layout->addWidget(button, 0, Qt::AlignLeft);
        }
    }
    m_body = body;
    m_layout->addWidget(body);
}

// The widget returned has no parent yet, so the caller has to place it. A given approval section
// becomes its child through the layout; null leaves it out.
QWidget *buildDesktopListDetailContent(const QString &name, const QList<DesktopListDetailSection> &sections,
                                       DesktopTotalledListState *state, QWidget *approvalSection)
{
    auto *content = new QWidget;
    content->setObjectName(name);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    for (const DesktopListDetailSection &section : sections) {
        auto *block = new QWidget;
        auto *blockLayout = new QVBoxLayout(block);
        blockLayout->setContentsMargins(0, 0, 0, 0);
        blockLayout->setSpacing(DesktopDetailFields::lineGap);
        QList<DesktopDetailField *> fields;
        // Puts the fields gathered so far into one grid and starts a new batch. An empty batch
        // adds nothing, so an attachments field at the start or end of a section leaves no blank
        // grid. The fields A, B, attachments, C give a grid of A and B, the attachments row, then
        // a grid of C.
        const auto flush = [&fields, blockLayout] {
            if (!fields.isEmpty()) {
                blockLayout->addWidget(new DesktopDetailFields(fields));
                fields.clear();
            }
        };
        for (const DesktopListDetailField &field : section.fields) {
            if (field.attachments) {
                flush();
                blockLayout->addWidget(attachmentsRow(field, state));
                continue;
            }
            fields.append(new DesktopDetailField(field.label, field.value, field.fullWidth));
        }
        // The last batch has no attachments field behind it that would flush it.
        flush();
        auto *titled = new DesktopDetailSection(section.title, block);
        titled->setObjectName(name + QStringLiteral("-section"));
        layout->addWidget(titled);
    }
    if (approvalSection) {
        // The section draws its own line above its heading.
        layout->addWidget(approvalSection);
    }
    // Takes the spare height, so short content stays at the top instead of being spread out.
    layout->addStretch(1);
    return content;
}
