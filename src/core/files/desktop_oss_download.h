#pragma once

#include "core/files/desktop_download_client.h"

#include <QtCore/QByteArray>

// The download of one stored file by its object-storage id. Create one per download, call get()
// once and close() it afterwards.
class DesktopOssDownload final : public DesktopDownloadClient
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopOssDownload)

public:
    // The registry of its holder; the management client when `client` is null.
    explicit DesktopOssDownload(ApiClient *client = nullptr, QObject *parent = nullptr);
    ~DesktopOssDownload() override;

    // ArgumentError "请选择文件" for a blank id; StateError "请先登录", "登录上下文已变化，请重新下载"
    // or the error body's "msg" (else "下载失败"); FormatError "下载响应不是文件" for a JSON or HTML
    // answer. Transport failures arrive as TransportError.
    QCoro::Task<QByteArray> get(QString ossId, std::optional<ManagementDomainScope> managementScope);
};
