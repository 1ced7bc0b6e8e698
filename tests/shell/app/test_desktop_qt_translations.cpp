/*
 * Installs Qt's Chinese translations into the test application, from the system's folder or from
 * an empty one, and checks the translated texts and the default locale. The translator and the
 * default locale belong to the whole process and outlast a single test or data row. The check for
 * a missing folder therefore comes first, while no translator is installed yet.
 */
#include "shell/app/desktop_qt_translations.h"
#include "support/test_main.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTranslator>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

// Qt's own dialogs speak Chinese when the system has Qt's translations, and stay as they are without.
class TestDesktopQtTranslations final : public QObject
{
    Q_OBJECT

private slots:
    void missingFolderInstallsNothing();
    void systemTranslationsTranslateQtTexts_data();
    void systemTranslationsTranslateQtTexts();
    void localeIsChineseWithOrWithoutTranslations_data();
    void localeIsChineseWithOrWithoutTranslations();
};

void TestDesktopQtTranslations::missingFolderInstallsNothing()
{
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    // The pattern matches every message, so a missing translation file must be passed over
    // silently and not only return false.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QVERIFY(!DesktopQtTranslations::install(*qApp, empty.path()));
    QVERIFY(!qApp->findChild<QTranslator *>());
    // translate() gives back the source text when no installed translator knows it.
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
}

void TestDesktopQtTranslations::systemTranslationsTranslateQtTexts_data()
{
    // Byte arrays, because translate() takes both the context and the source as plain C strings.
    // Both must match Qt's own catalogue exactly, down to the "&" of a shortcut.
    QTest::addColumn<QByteArray>("context");
    QTest::addColumn<QByteArray>("source");
    QTest::newRow("save dialog folder") << QByteArray("QFileDialog") << QByteArray("Look in:");
    QTest::newRow("save dialog file name") << QByteArray("QFileDialog") << QByteArray("File &name:");
    QTest::newRow("cancel button") << QByteArray("QPlatformTheme") << QByteArray("Cancel");
    QTest::newRow("save button") << QByteArray("QPlatformTheme") << QByteArray("Save");
    QTest::newRow("file list folder type") << QByteArray("QAbstractFileIconProvider") << QByteArray("Folder");
    QTest::newRow("file list drive type") << QByteArray("QAbstractFileIconProvider") << QByteArray("Drive");
}

void TestDesktopQtTranslations::systemTranslationsTranslateQtTexts()
{
    QFETCH(QByteArray, context);
    QFETCH(QByteArray, source);
    // The test needs the catalogue on the machine, so its absence is reported by name before any
    // translation is tried.
    QVERIFY2(QFileInfo::exists(DesktopQtTranslations::systemFolder() + QStringLiteral("/qtbase_zh_CN.qm")),
             "qt6-translations-l10n is not installed");
    QVERIFY(DesktopQtTranslations::install(*qApp));
    // A second start-up step installs nothing more.
    QVERIFY(DesktopQtTranslations::install(*qApp));
    // The rows share one application, so in a full run twelve calls over six rows still have to
    // leave a single translator.
    QCOMPARE(qApp->findChildren<QTranslator *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    const QString translated = QCoreApplication::translate(context.constData(), source.constData());
    QVERIFY2(translated != QString::fromLatin1(source), qPrintable(translated));
    // The range holds the common Chinese characters. Differing from the source would not be
    // enough, since a translation into another language differs too.
    QVERIFY(translated.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))));
}

void TestDesktopQtTranslations::localeIsChineseWithOrWithoutTranslations_data()
{
    QTest::addColumn<bool>("withTranslations");
    QTest::newRow("system translations") << true;
    QTest::newRow("no translations") << false;
}

void TestDesktopQtTranslations::localeIsChineseWithOrWithoutTranslations()
{
    QFETCH(bool, withTranslations);
    // Starts each row from a British locale; otherwise the Chinese locale left by an earlier row
    // would let the checks pass without any work by install().
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    // The result is not checked, because the empty folder gives false and the locale must still
    // become Chinese.
    DesktopQtTranslations::install(*qApp,
                                   withTranslations ? DesktopQtTranslations::systemFolder() : empty.path());
    QCOMPARE(QLocale().language(), QLocale::Chinese);
    QCOMPARE(QLocale().territory(), QLocale::China);
    // What the file dialog's date column shows: a Chinese date, no English month.
    const QString date = QLocale().toString(QDate(2026, 12, 16), QLocale::LongFormat);
    QVERIFY2(date.contains(QStringLiteral("12月")), qPrintable(date));
    QVERIFY2(!date.contains(QStringLiteral("Dec")), qPrintable(date));
}

APP_TEST_MAIN(TestDesktopQtTranslations)
#include "test_desktop_qt_translations.moc"
