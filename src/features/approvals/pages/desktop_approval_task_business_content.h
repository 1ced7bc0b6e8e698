#pragma once

#include "features/approvals/business/business_detail_presentation.h"

#include <QtWidgets/QWidget>

class QVBoxLayout;

// The business record of an approval as read-only blocks: one form section per presentation section,
// one table per presentation table with columns, and the record's attachments, each opening the
// attachment preview.
class DesktopApprovalTaskBusinessContent final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopApprovalTaskBusinessContent)

public:
    explicit DesktopApprovalTaskBusinessContent(BusinessDetailPresentation presentation,
                                                QWidget *parent = nullptr);

    const BusinessDetailPresentation &presentation() const { return m_presentation; }

private:
    QWidget *buildSection(const BusinessDetailSectionPresentation &section, qsizetype index);
    QWidget *buildTable(const BusinessDetailTablePresentation &table, qsizetype index);
    QWidget *buildAttachments();
    void preview(const BusinessDetailAttachmentPresentation &attachment);

    BusinessDetailPresentation m_presentation;
};
