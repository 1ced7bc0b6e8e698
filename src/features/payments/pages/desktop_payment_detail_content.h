#pragma once

#include "core/json.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

class DesktopErrorNotice;
class DesktopListControllerBase;
class DesktopPaymentListState;
class QVBoxLayout;

// One read-only value of a payment detail dialog; the attachments field shows the list's attachments
// in place of a value.
struct DesktopPaymentDetailField
{
    QString label;
    QString value;
    bool fullWidth = false;
    bool attachments = false;

    static DesktopPaymentDetailField attachmentsField(const QString &label = QStringLiteral("附件"));
};

struct DesktopPaymentDetailSection
{
    QString title;
    QList<DesktopPaymentDetailField> fields;
};

// The attachments of a payment list's loaded detail: a progress bar while they load, "附件信息加载失败"
// with a retry after a failure, "-" without any, else one button per file (paper-clip icon and name)
// that opens its preview.
class DesktopPaymentDetailAttachments final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopPaymentDetailAttachments)

public:
    // The state belongs to the list controller it names, which may go first.
    explicit DesktopPaymentDetailAttachments(DesktopPaymentListState *state, QWidget *parent = nullptr);

    // The file names of the buttons shown, in order.
    QStringList fileNames() const;

private:
    void sync();

    QPointer<DesktopListControllerBase> m_controller;
    DesktopPaymentListState *m_state;
    QVBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_body;
    QString m_signature;
};

// The body of a payment detail dialog: each section's title and its values in two columns (a
// full-width value on a line of its own), then, when given, the approval section after a divider.
QWidget *buildDesktopPaymentDetailContent(const QString &name,
                                          const QList<DesktopPaymentDetailSection> &sections,
                                          DesktopPaymentListState *state, QWidget *approvalSection);
