/*
 * Builds the body of the desktop detail view from a loaded application. Two sections are stacked
 * in one column, the project basics and the material lines with their total and remark, followed
 * by the approval section if the caller gives one. The operation type is tested once, and the
 * result decides both the warehouse-in note and the columns of the lines.
 */
#include "features/material_issues/pages/desktop_material_issue_detail_content.h"

#include "core/dict/desktop_dictionary_labels.h"
#include "features/material_issues/desktop_material_issue_list_columns.h"
#include "kit/detail/desktop_detail_fields.h"
#include "kit/detail/desktop_detail_section.h"
#include "kit/style/desktop_palette.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

// The returned widget has no parent yet, so the caller must place or delete it. `approvalSection`
// may be null; otherwise adding it to the layout makes it a child of the content, which then
// deletes it.
QWidget *buildDesktopMaterialIssueDetailContent(const MaterialIssueDetailVo &detail, QWidget *approvalSection)
{
    namespace Columns = DesktopMaterialIssueListColumns;
    const bool inbound = Columns::isInbound(detail.operationType);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("material-issue-detail-content"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto *basics = new QWidget;
    auto *basicsLayout = new QVBoxLayout(basics);
    basicsLayout->setContentsMargins(0, 0, 0, 0);
    basicsLayout->setSpacing(8);
    basicsLayout->addWidget(new DesktopDetailFields(
        {new DesktopDetailField(QStringLiteral("项目名称"), detail.projectNameSnapshot, true),
         new DesktopDetailField(QStringLiteral("操作类型"),
                                desktopMaterialOperationTypeLabel(detail.operationType))}));
    // Sits between the two field groups, directly below the operation type it explains.
    if (inbound) {
        auto *note = new QLabel(Columns::inboundNote);
        note->setObjectName(QStringLiteral("material-issue-detail-inbound-note"));
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        // Changed on a copy and set back, so only the text colour differs from the label's own
        // palette.
        QPalette palette = note->palette();
        palette.setColor(QPalette::WindowText, DesktopPalette::warning);
        note->setPalette(palette);
        basicsLayout->addWidget(note);
    }
    basicsLayout->addWidget(new DesktopDetailFields(
        {new DesktopDetailField(QStringLiteral("客户名称"), detail.clientNameSnapshot),
         new DesktopDetailField(QStringLiteral("客户负责人"), detail.clientPrincipalSnapshot),
         new DesktopDetailField(QStringLiteral("项目经理"), detail.projectManagerNameSnapshot),
         new DesktopDetailField(QStringLiteral("申请人"), detail.createByName)}));
    auto *basicsSection = new DesktopDetailSection(QStringLiteral("项目基础信息"), basics);
    basicsSection->setObjectName(QStringLiteral("material-issue-detail-basics"));
    layout->addWidget(basicsSection);

    // The helper gives back both the widget and its layout: the remark is added through the
    // layout, below the lines and total, before the widget goes into its section.
    const DesktopDetailItemsWithTotal lines = Columns::detailItemColumns(inbound).withTotal(
        QStringLiteral("material-issue-detail"), detail.items, Columns::totalLine(detail.totalAmount));
    lines.layout->addWidget(
        new DesktopDetailFields({new DesktopDetailField(QStringLiteral("备注"), detail.remark, true)}));
    auto *itemsSection = new DesktopDetailSection(QStringLiteral("用料明细"), lines.widget);
    itemsSection->setObjectName(QStringLiteral("material-issue-detail-lines"));
    layout->addWidget(itemsSection);

    if (approvalSection) {
        // Made only together with the approval section, so no line is left hanging at the end
        // without one.
        auto *divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Plain);
        QPalette dividerPalette = divider->palette();
        // A plain frame line is drawn in the palette's WindowText colour, hence this role for a
        // widget without text.
        dividerPalette.setColor(QPalette::WindowText, DesktopPalette::divider);
        divider->setPalette(dividerPalette);
        layout->addWidget(divider);
        layout->addWidget(approvalSection);
    }
    // Takes up spare height at the bottom, so the sections stay at the top instead of spreading
    // out.
    layout->addStretch(1);
    return content;
}
