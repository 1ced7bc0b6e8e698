#pragma once

#include "core/json.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

class DesktopErrorNotice;
class DesktopListControllerBase;
class DesktopTotalledListState;
class QVBoxLayout;

// One read-only value of a totalled list's detail dialog; the attachments field shows the list's attachments
// in place of a value.
struct DesktopListDetailField
{
    QString label;
    QString value;
    bool fullWidth = false;
    bool attachments = false;
    // The tooltip of the refresh icon beside a failed attachment read ("重试报销附件"), for a list that
    // offers one; the error notice with its "重试" without it.
    QString attachmentsRetryTip = {};

    static DesktopListDetailField attachmentsField(const QString &label = QStringLiteral("附件"),
                                                   const QString &retryTip = {});
};

struct DesktopListDetailSection
{
    QString title;
    QList<DesktopListDetailField> fields;
};

// The attachments of a totalled list's loaded detail: a progress bar while they load, "附件信息加载失败"
// with a retry after a failure (a notice, or the red text and a refresh icon with the given tooltip),
// "-" without any, else one button per file (paper-clip icon and name) that opens its preview.
class DesktopListDetailAttachments final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopListDetailAttachments)

public:
    // The state belongs to the list controller it names, which may go first.
    explicit DesktopListDetailAttachments(DesktopTotalledListState *state, QString retryTip = {},
                                          QWidget *parent = nullptr);

    // The file names of the buttons shown, in order.
    QStringList fileNames() const;

private:
    void sync();

    QPointer<DesktopListControllerBase> m_controller;
    DesktopTotalledListState *m_state;
    QString m_retryTip;
    QVBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_body;
    QString m_signature;
};

// The body of a totalled list's detail dialog: each section's title and its values in two columns (a
// full-width value on a line of its own), then, when given, the approval section after a divider.
QWidget *buildDesktopListDetailContent(const QString &name, const QList<DesktopListDetailSection> &sections,
                                       DesktopTotalledListState *state, QWidget *approvalSection);
