#pragma once

#include <QtCore/QSettings>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// The preference store: texts and text lists kept on disk by the platform (QSettings).
class PreferenceStore final
{
public:
    // A store in the given INI file; the process-wide one lives in the application's config folder.
    explicit PreferenceStore(const QString &filePath);

    std::optional<QString> getString(const QString &key) const;
    QStringList getStringList(const QString &key) const;
    void setString(const QString &key, const QString &value);
    void setStringList(const QString &key, const QStringList &values);
    void remove(const QString &key);
    void sync();

    // The process-wide store (created on first use; tests enable QStandardPaths' test mode first).
    static PreferenceStore &instance();

private:
    std::unique_ptr<QSettings> m_settings;
};

// The wrapper start-up creates and initialises once, and hands to the portal.
class LocalStorage final
{
public:
    QCoro::Task<void> init();
    // Fails with a StateError before init() has completed.
    PreferenceStore &prefs() const;

private:
    PreferenceStore *m_store = nullptr;
};

namespace PreferenceKeys {
inline const QString lastPortal = QStringLiteral("app.last_portal");
inline const QString recentUsernames = QStringLiteral("desktop.login.recent_usernames");
} // namespace PreferenceKeys
