#pragma once

#include "core/session/session_storage.h"

// The operating system's credential store through QtKeychain (Secret Service on Linux, the
// Credential Manager on Windows). There is never a plain-text fallback.
class PlatformSecureKeyValueStore final : public SecureKeyValueStore
{
public:
    explicit PlatformSecureKeyValueStore(QString service = defaultService());

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    static QString defaultService();

private:
    QString m_service;
};

// A failure reported by the platform's credential store.
class SecureStoreError final : public std::exception
{
public:
    SecureStoreError(int code, QString message);
    int code() const { return m_code; }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    int m_code;
    QString m_message;
    QByteArray m_utf8;
};
