#pragma once

#include <QtCore/QString>

#include <QCoro/QCoroTask>

class ApiClient;

// The reply to one upload.
struct OssUploadResult
{
    QString ossId;
    QString url;
    QString fileName;
};

// Uploads one file to the service's object storage, bound to the current session.
class OssUploadApi final
{
public:
    explicit OssUploadApi(ApiClient &client);

    // Sends the file as the multipart field "file" under the given name, with any folder part (either
    // slash) cut off. ApiException with the server's message (or "附件上传失败") for a failed
    // envelope, "附件上传返回格式异常" when the data is neither an object nor a non-empty text.
    QCoro::Task<OssUploadResult> upload(QString filePath, QString fileName) const;

private:
    ApiClient *m_client;
};
