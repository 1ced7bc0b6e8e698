/*
 * Keeps texts and text lists in an INI file through QSettings, and hands the process-wide store
 * out through LocalStorage once init() has fetched it. Setters change the values QSettings holds
 * in memory; the file follows when Qt writes it or sync() is called.
 */
#include "core/storage/preference_store.h"

#include "core/errors.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>

PreferenceStore::PreferenceStore(const QString &filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{}

std::optional<QString> PreferenceStore::getString(const QString &key) const
{
    const QVariant value = m_settings->value(key);
    // A value of another type, such as a list of two texts, reads as absent and is not converted.
    if (!value.isValid() || value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

QStringList PreferenceStore::getStringList(const QString &key) const
{
    const QVariant value = m_settings->value(key);
    if (!value.isValid()) {
        return {};
    }
    // INI stores a one-element list as a plain text; both read back as a list.
    return value.toStringList();
}

void PreferenceStore::setString(const QString &key, const QString &value)
{
    m_settings->setValue(key, value);
}

void PreferenceStore::setStringList(const QString &key, const QStringList &values)
{
    m_settings->setValue(key, values);
}

void PreferenceStore::remove(const QString &key)
{
    m_settings->remove(key);
}

void PreferenceStore::sync()
{
    m_settings->sync();
}

PreferenceStore &PreferenceStore::instance()
{
    // The path is worked out on the first call only, so an application name set afterwards no
    // longer moves the file.
    static PreferenceStore store(QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
                                     .filePath(QStringLiteral("corvane_erp_desktop.ini")));
    return store;
}

QCoro::Task<void> LocalStorage::init()
{
    m_store = &PreferenceStore::instance();
    // Nothing is awaited; this statement is what makes the function a coroutine that returns a
    // finished task.
    co_return;
}

PreferenceStore &LocalStorage::prefs() const
{
    if (!m_store) {
        throw StateError(QStringLiteral("LocalStorage not initialized. Call init() first."));
    }
    return *m_store;
}
