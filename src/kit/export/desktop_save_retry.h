#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <functional>

class DesktopModalRoute;
class QWidget;

// The question a page asks once a file it was saving could not be written: "保存失败" with the
// failure's text, "重试保存" (primary) and "取消". Completes with true when the user asks to write the
// same bytes again; false for any other close. `opened` hears the dialog's route (the page's one dialog
// at a time), and nullptr once it is gone.
namespace DesktopSaveRetry {
inline const QString title = QStringLiteral("保存失败");
inline const QString retry = QStringLiteral("重试保存");
} // namespace DesktopSaveRetry

QCoro::Task<bool> askDesktopSaveRetry(QWidget *over, QString failureText, QString objectName,
                                      std::function<void(DesktopModalRoute *route)> opened = {});
