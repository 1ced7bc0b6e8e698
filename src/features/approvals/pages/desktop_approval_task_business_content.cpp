/*
 * Lays out a business record as a column of read-only blocks, built once in the constructor: first
 * the sections, then the tables that have columns, then the attachments if there are some. The
 * builders hand back widgets without a parent, and adding them to the column gives them one. The
 * record is kept in a member because the attachment list reads it and the accessor hands it out;
 * nothing here rebuilds the blocks from it later. After construction the remaining path is a press
 * on an attachment button, which leads through preview() to the gateway and then to the dialog.
 */
#include "features/approvals/pages/desktop_approval_task_business_content.h"

#include "core/async/ignoring_failure.h"
#include "core/pdf/desktop_pdf_preview_loader.h"
#include "core/preview/desktop_attachment_preview_gateway.h"
#include "kit/detail/desktop_detail_items_table.h"
#include "kit/detail/desktop_detail_section.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_section.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/preview/desktop_attachment_preview_dialog.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtWidgets/QVBoxLayout>

namespace {

// This width and the label width are multiplied by the text scale factor in buildSection(), so
// larger text switches to one column sooner. At a factor of 1.25 the breakpoint is 750 and the
// label 123 (122.5 rounded).
constexpr int twoColumnWidth = 600;
constexpr int labelWidth = 98;
constexpr int valueHeight = 32;
constexpr int fullWidthValueHeight = 52;
constexpr int blockGap = 16;

// The normal tone breaks out to the last return, which also covers a value outside the
// enumerators. There is no default branch, so a compiler that checks enum switches can point out a
// newly added tone.
QColor colorOf(BusinessDetailTone tone)
{
    switch (tone) {
    case BusinessDetailTone::normal:
        break;
    case BusinessDetailTone::primary:
        return DesktopPalette::accent;
    case BusinessDetailTone::success:
        return DesktopPalette::success;
    case BusinessDetailTone::warning:
        return DesktopPalette::warning;
    case BusinessDetailTone::danger:
        return DesktopPalette::error;
    case BusinessDetailTone::muted:
        return DesktopPalette::secondaryText;
    }
    return DesktopPalette::regularText;
}

} // namespace

// The parameter is moved into the member first, so the body reads only m_presentation; the
// parameter no longer holds the record by then.
DesktopApprovalTaskBusinessContent::DesktopApprovalTaskBusinessContent(
    BusinessDetailPresentation presentation, QWidget *parent)
    : QWidget(parent)
    , m_presentation(std::move(presentation))
{
    setObjectName(QStringLiteral("desktop-approval-business-content"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(blockGap);
    // A section gets its block even when it has no fields. The index goes into the object name, so
    // names follow the order of the presentation.
    for (qsizetype index = 0; index < m_presentation.sections.size(); ++index) {
        layout->addWidget(buildSection(m_presentation.sections.at(index), index));
    }
    for (qsizetype index = 0; index < m_presentation.tables.size(); ++index) {
        const BusinessDetailTablePresentation &table = m_presentation.tables.at(index);
        // A table without columns is skipped but still uses up its index: with three tables of
        // which the middle one has no columns, the object names end in 0 and 2.
        if (!table.columns.isEmpty()) {
            layout->addWidget(buildTable(table, index));
        }
    }
    // Without this test a record with no attachments would still show the attachment heading over
    // an empty list.
    if (!m_presentation.attachments.isEmpty()) {
        layout->addWidget(buildAttachments());
    }
    // Taller room than the blocks need stays below them.
    layout->addStretch();
}

// Builds one bordered block with a label and a value box for each field. The result has no parent
// yet; the caller has to put it into a layout or delete it.
QWidget *DesktopApprovalTaskBusinessContent::buildSection(const BusinessDetailSectionPresentation &section,
                                                          qsizetype index)
{
    const qreal scale = DesktopThemeFonts::textScaleFactor();
    DesktopFormSection::Options options;
    options.bordered = true;
    options.insets = QMargins(16, 16, 16, 16);
    options.grid.breakpoint = twoColumnWidth * scale;
    options.grid.columns = 2;
    auto *block = new DesktopFormSection(section.title, options);
    block->setObjectName(QStringLiteral("desktop-approval-business-section-%1").arg(index));
    for (const BusinessDetailFieldPresentation &field : section.fields) {
        DesktopReadonlyInput::Style style;
        style.textColor = colorOf(field.tone);
        // A full-width value starts at 52 high and others at 32. These are lower limits only, and
        // unlike the label width they are not multiplied by the text scale here.
        style.minHeight = field.fullWidth ? fullWidthValueHeight : valueHeight;
        // A read-only value shows whole: it wraps and its box grows to its lines (a name longer than
        // the box would otherwise be cut at its edge).
        style.maxLines = 2;
        style.alignment = Qt::AlignLeft;
        auto *value = new DesktopReadonlyInput(field.value, QStringLiteral("暂无"), style);
        value->setObjectName(QStringLiteral("desktop-approval-business-value"));
        // The field sizes its control by the control's hints, which leave out the box's own minimum
        // height; a layout around the box brings it in.
        auto *box = new QWidget;
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        boxLayout->addWidget(value);
        DesktopFormField::Options fieldOptions;
        fieldOptions.labelWidth = qRound(labelWidth * scale);
        fieldOptions.labelAlign = Qt::AlignRight;
        fieldOptions.labelPosition = DesktopFormLabelPosition::Side;
        fieldOptions.fullWidth = field.fullWidth;
        // Beside the taller full-width box the label goes to the top, level with the start of the
        // value.
        fieldOptions.alignLabelTop = field.fullWidth;
        block->addChild(new DesktopFormField(field.label, box, fieldOptions));
    }
    return block;
}

// Splits the columns into two parallel lists: label i and width i describe the same column, so
// both have to be appended in the same pass and in the same order. The rows are handed on
// unchanged.
QWidget *DesktopApprovalTaskBusinessContent::buildTable(const BusinessDetailTablePresentation &table,
                                                        qsizetype index)
{
    QStringList labels;
    QList<qreal> widths;
    for (const BusinessDetailTableColumnPresentation &column : table.columns) {
        labels.append(column.label);
        widths.append(column.width);
    }
    DesktopDetailItemsTable::Options options;
    options.columnWidths = widths;
    auto *items = new DesktopDetailItemsTable(labels, table.rows, options);
    auto *section = new DesktopDetailSection(table.title, items);
    section->setObjectName(QStringLiteral("desktop-approval-business-table-%1").arg(index));
    return section;
}

// Reads the attachments from the member and makes one text button for each, in their order. The
// constructor calls it only when there is at least one.
QWidget *DesktopApprovalTaskBusinessContent::buildAttachments()
{
    auto *list = new QWidget;
    auto *layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (qsizetype index = 0; index < m_presentation.attachments.size(); ++index) {
        const BusinessDetailAttachmentPresentation attachment = m_presentation.attachments.at(index);
        auto *button = new DesktopButton(attachment.name, DesktopButton::Variant::Text, list);
        button->setObjectName(QStringLiteral("desktop-approval-business-attachment-%1").arg(index));
        button->setIconName(QStringLiteral("attach_file"), 16);
        button->setHorizontalPadding(4);
        // The handler runs long after this loop has ended, so it holds its own copy of the
        // attachment; a reference would point to a local that is gone.
        button->setOnPressed([this, attachment] { preview(attachment); });
        layout->addWidget(button, 0, Qt::AlignLeft);
    }
    auto *section = new DesktopDetailSection(QStringLiteral("附件"), list);
    section->setObjectName(QStringLiteral("desktop-approval-business-attachments"));
    return section;
}

// Repacks the attachment as a comment attachment, the type the gateway method takes, and shows
// what the gateway returns. The dialog gets this widget as its first argument.
void DesktopApprovalTaskBusinessContent::preview(const BusinessDetailAttachmentPresentation &attachment)
{
    const DesktopAttachmentPreviewResult result =
        DesktopAttachmentPreviewGateway::instance().prepareCommentAttachment(
            DesktopApprovalCommentAttachment{attachment.id, attachment.name, attachment.url, true});
    // The outcome of showing the dialog ends here: preview() returns nothing, so the button
    // handler cannot tell whether it worked.
    ignoringFailure(showDesktopAttachmentPreview(this, result));
}
