#pragma once

#include "core/files/desktop_download_client.h"
#include "core/json.h"

#include <QtCore/QByteArray>

// A server-side Excel export: POSTs the query and returns the workbook's bytes. Create one per
// export, call post() once and close() it afterwards, also when the post fails.
class DesktopExcelDownload final : public DesktopDownloadClient
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopExcelDownload)

public:
    explicit DesktopExcelDownload(SessionsReader sessions = {}, ApiClient *client = nullptr,
                                  QObject *parent = nullptr);
    ~DesktopExcelDownload() override;

    // StateError "请先登录", "登录上下文已变化，请重新导出" or the error body's "msg" (else
    // "导出失败，请重试"); FormatError "导出响应不是有效的 Excel 工作簿" for a zip that is no workbook
    // with a sheet, "导出响应不是有效的 Excel 文件" for anything else. Transport failures, the stale
    // refusal included, arrive as TransportError.
    QCoro::Task<QByteArray> post(QString path, Json body, bool formEncoded = false,
                                 std::optional<ManagementDomainScope> managementScope = std::nullopt);

    // At least 5 bytes beginning "PK", 3, 4.
    static bool isZip(const QByteArray &bytes);
    // key=value pairs in the map's order, each encoded as a URI query component, joined by "&".
    static QByteArray formEncode(const Json &body);
};

// One download through a new DesktopExcelDownload of the sessions and client given (the holders' by
// default), closed afterwards whether it succeeded or failed; its failures pass on unchanged.
QCoro::Task<QByteArray>
downloadDesktopExcelOnce(QString path, Json body, bool formEncoded = false,
                         std::optional<ManagementDomainScope> managementScope = std::nullopt,
                         DesktopDownloadClient::SessionsReader sessions = {}, ApiClient *client = nullptr);
