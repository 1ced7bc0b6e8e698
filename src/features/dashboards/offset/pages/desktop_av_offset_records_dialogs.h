#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class AvOffsetDashboardController;
class DesktopApprovalDetailController;
class DesktopDataTable;
class QWidget;
struct DesktopTableRowData;

// A table of the offset dashboard: columns "col-0"… titled by the headers (wider for a "项目" title),
// the rows' texts; with `onSelect` an "操作" column pinned at the right whose "详情" (and a row click)
// names the row. Its height follows the rows between a least and a most.
DesktopDataTable *createAvOffsetTable(const QString &key, const QStringList &headers,
                                      const QList<DesktopTableRowData> &rows,
                                      std::function<void(const QString &id)> onSelect);

// "冲账记录": the controller's records page (10 a page) with its pagination; a row opens its detail.
QCoro::Task<void> showAvOffsetRecordsDialog(QWidget *context,
                                            QPointer<AvOffsetDashboardController> controller,
                                            QPointer<DesktopApprovalDetailController> approval);

// "冲账详情" of one offset: its figures, its sources paired by position, the approval history and
// comments once the approval detail is loaded, and "编辑后重新提交" for a returned or rejected offset.
QCoro::Task<void> showAvOffsetDetailDialog(QWidget *context, QPointer<AvOffsetDashboardController> controller,
                                           QPointer<DesktopApprovalDetailController> approval,
                                           QString offsetId);
