#include "core/files/desktop_file_choosers.h"
#include "core/files/desktop_system_viewer.h"
#include "core/pdf/attachment_pdf_file_loader.h"
#include "core/pdf/desktop_pdf_preview_loader.h"
#include "core/preview/desktop_attachment_preview_gateway.h"
#include "kit/forms/desktop_button.h"
#include "kit/layout/desktop_elided_label.h"
#include "kit/preview/desktop_attachment_preview_dialog.h"
#ifdef APP_HAS_QTPDF
#include "kit/preview/desktop_pdf_preview.h"
#endif

#include "service/local_service.h"
#include "service/pdf_routes.h"
#include "support/chosen_save_path.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QCoro/QCoroTimer>

#include <QtCore/QBuffer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

#include <atomic>

namespace {

QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray smallPng()
{
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(QColor(0x40, 0x9E, 0xFF));
    QPainter painter(&image);
    painter.fillRect(QRect(40, 40, 120, 80), Qt::white);
    return pngOf(image);
}

struct CancelWatch
{
    std::atomic<bool> started = false;
    std::atomic<bool> cancelled = false;
};

// A download that never finishes by itself; it ends when its load is cancelled.
QCoro::Task<void> downloadUntilCancelled(AttachmentPdfCancelToken token, std::shared_ptr<CancelWatch> watch)
{
    watch->started = true;
    while (!token.isCancelled()) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    }
    watch->cancelled = true;
    throw AttachmentPdfLoadException(AttachmentPdfLoadError::cancelled);
}

} // namespace

// The preview of an attachment: one body per kind, PDFs through the loader, pictures fetched plainly.
class TestAttachmentPreviewDialog final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void bodies_data();
    void bodies();
    void progressText_data();
    void progressText();
    void decode_data();
    void decode();
    void pdfShowsInTheViewer();
    void failedPdfReloads();
    void closingCancelsThePdfLoad();
    void pictureZooms();
    void brokenPicture();
    void unshownFilesSaveWhereChosen_data();
    void unshownFilesSaveWhereChosen();

private:
    QUrl fileUrl(const std::string &name) const { return m_service->url("/files/pdf/" + name); }
    DesktopAttachmentPreviewResult preview(const QString &name, const QUrl &url) const
    {
        return DesktopAttachmentPreviewGateway::instance().prepareCommentAttachment(
            {QStringLiteral("1"), name, url.toString(), true});
    }
    // Opens the dialog over the window and waits until it shows.
    QWidget *open(DesktopAttachmentPreviewResult result,
                  std::shared_ptr<const DesktopPdfPreviewLoader> loader = {})
    {
        m_shown.emplace(showDesktopAttachmentPreview(m_window.get(), std::move(result), std::move(loader)));
        QWidget *dialog = nullptr;
        waitUntil([&] {
            dialog = m_window->findChild<QWidget *>(QStringLiteral("desktop-attachment-preview-dialog"));
            return dialog != nullptr;
        });
        return dialog;
    }
    bool close()
    {
        auto *button =
            m_window->findChild<QAbstractButton *>(QStringLiteral("desktop-attachment-preview-close"));
        if (!button) {
            return false;
        }
        button->click();
        return m_shown && waitForTask(*m_shown);
    }
    QString text(const QString &name) const
    {
        const auto *label = m_window->findChild<QLabel *>(name);
        return label ? label->text() : QString();
    }

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<LocalService> m_service;
    std::shared_ptr<PdfRoutesState> m_files;
    std::unique_ptr<AttachmentPdfFileLoader> m_fileLoader;
    std::shared_ptr<const DesktopPdfPreviewLoader> m_loader;
    std::unique_ptr<QWidget> m_window;
    std::optional<QCoro::Task<void>> m_shown;
};

void TestAttachmentPreviewDialog::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    m_service = std::make_unique<LocalService>(LocalService::Protocol::Http);
    m_files = installPdfRoutes(*m_service);
    m_service->start();
    const QString folder = m_root->filePath(QStringLiteral("cache"));
    m_fileLoader = std::make_unique<AttachmentPdfFileLoader>([folder] { return folder; });
    m_loader = std::make_shared<const DesktopPdfPreviewLoader>(*m_fileLoader);
    m_window = std::make_unique<QWidget>();
    m_window->resize(1100, 800);
    m_window->show();
}

void TestAttachmentPreviewDialog::cleanup()
{
    m_shown.reset();
    m_window.reset();
    m_loader.reset();
    m_fileLoader.reset();
    m_service->stop();
    m_service.reset();
    m_root.reset();
}

void TestAttachmentPreviewDialog::bodies_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("resolved");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::newRow("not resolved") << "合同.pdf"
                                  << "https://oss.example.com/1.pdf" << false
                                  << "desktop-attachment-preview-refused"
                                  << "附件信息尚未加载完成"
                                  << "附件预览";
    QTest::newRow("no web address") << "合同.pdf"
                                    << "oss://bucket/1.pdf" << true << "desktop-attachment-preview-refused"
                                    << "附件地址不可用，暂时无法预览"
                                    << "附件预览";
    QTest::newRow("office document") << "报价.xlsx"
                                     << "https://oss.example.com/2.xlsx" << true
                                     << "desktop-attachment-preview-office"
                                     << "当前版本不支持 Office 文档内嵌预览"
                                     << "报价.xlsx";
    QTest::newRow("other file") << "图纸.dwg"
                                << "https://oss.example.com/3.dwg" << true
                                << "desktop-attachment-preview-unsupported"
                                << "此文件格式暂不支持预览"
                                << "图纸.dwg";
}

void TestAttachmentPreviewDialog::bodies()
{
    QFETCH(QString, name);
    QFETCH(QString, url);
    QFETCH(bool, resolved);
    QFETCH(QString, body);
    QFETCH(QString, text);
    QFETCH(QString, title);
    const DesktopAttachmentPreviewResult result =
        DesktopAttachmentPreviewGateway::instance().prepareCommentAttachment(
            {QStringLiteral("1"), name, url, resolved});
    QWidget *dialog = open(result);
    QVERIFY(dialog);
    QVERIFY(dialog->findChild<QWidget *>(body));
    QCOMPARE(this->text(body + QStringLiteral("-text")), text);
    QCOMPARE(
        dialog->findChild<DesktopElidedLabel *>(QStringLiteral("desktop-attachment-preview-title"))->text(),
        title);
    QVERIFY(dialog->width() <= 880 && dialog->height() <= 680);
    QVERIFY(close());
}

void TestAttachmentPreviewDialog::progressText_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("text");
    QTest::newRow("size unknown") << 0.0 << false << "正在加载 PDF";
    QTest::newRow("rounded") << 0.456 << true << "正在加载 46%";
    QTest::newRow("above one") << 1.7 << true << "正在加载 100%";
    QTest::newRow("below zero") << -0.2 << true << "正在加载 0%";
}

void TestAttachmentPreviewDialog::progressText()
{
    QFETCH(double, fraction);
    QFETCH(bool, known);
    QTEST(desktopPdfPreviewProgressText(known ? std::optional<double>(fraction) : std::nullopt), "text");
}

void TestAttachmentPreviewDialog::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("decoded");
    QTest::newRow("picture") << smallPng() << true;
    QTest::newRow("not a picture") << QByteArray("%PDF-1.4 not an image") << false;
    QTest::newRow("svg") << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>")
                         << false;
    QImage huge(8000, 6000, QImage::Format_Mono);
    huge.fill(0);
    QTest::newRow("too many pixels") << pngOf(huge) << false;
}

void TestAttachmentPreviewDialog::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, decoded);
    QCOMPARE(!decodeDesktopAttachmentImage(bytes).isNull(), decoded);
}

#ifndef APP_HAS_QTPDF
namespace {
// Stands in for the system's viewer: records what it was asked to open and answers as told.
struct FakeViewer
{
    QStringList paths;
    bool opens = true;
};

QCoro::Task<bool> fakeOpen(std::shared_ptr<FakeViewer> viewer, QString path)
{
    viewer->paths.append(path);
    co_return viewer->opens;
}
} // namespace
#endif

void TestAttachmentPreviewDialog::pdfShowsInTheViewer()
{
    const std::string pdf = makePdfDocument(2);
    m_files->put("a.pdf", pdf);
#ifdef APP_HAS_QTPDF
    QWidget *dialog = open(preview(QStringLiteral("合同.pdf"), fileUrl("a.pdf")), m_loader);
    QVERIFY(dialog);
    QVERIFY(waitUntil([dialog] { return dialog->findChild<DesktopPdfPreview *>() != nullptr; }));
    QVERIFY(waitUntil([dialog] { return dialog->findChild<DesktopPdfPreview *>()->pageCount() == 2; }));
#else
    // Without the in-app view the loaded file opens in the system's viewer, or is saved where chosen.
    auto viewer = std::make_shared<FakeViewer>();
    const DesktopSystemViewer before = systemViewer();
    installSystemViewer([viewer](QString path) { return fakeOpen(viewer, std::move(path)); });
    const QString target = m_root->filePath(QStringLiteral("合同-saved.pdf"));
    installSystemFileChoosers(systemFileChooser(),
                              [target](DesktopSaveDialogRequest) { return chosenPath(target); });
    QWidget *dialog = open(preview(QStringLiteral("合同.pdf"), fileUrl("a.pdf")), m_loader);
    QVERIFY(dialog);
    QVERIFY(waitUntil([dialog] {
        return dialog->findChild<DesktopButton *>(QStringLiteral("desktop-attachment-preview-pdf-open")) !=
               nullptr;
    }));
    QCOMPARE(
        dialog->findChild<QLabel *>(QStringLiteral("desktop-attachment-preview-pdf-outside-text"))->text(),
        QStringLiteral("当前版本不支持 PDF 内嵌预览，可用系统查看器打开或保存"));
    auto *openButton =
        dialog->findChild<DesktopButton *>(QStringLiteral("desktop-attachment-preview-pdf-open"));
    openButton->click();
    QVERIFY(waitUntil([&] { return viewer->paths.size() == 1; }));
    QFile opened(viewer->paths.first());
    QVERIFY(opened.open(QIODevice::ReadOnly));
    QCOMPARE(opened.readAll(), QByteArray::fromStdString(pdf));
    QVERIFY(waitUntil([&] {
        auto *status =
            dialog->findChild<QLabel *>(QStringLiteral("desktop-attachment-preview-download-status"));
        return status && !status->isVisible();
    }));
    // A system that takes nothing (wine hands the file to a helper that gives up) is told, with 保存 beside.
    viewer->opens = false;
    openButton->click();
    QVERIFY(waitUntil([&] {
        return text(QStringLiteral("desktop-attachment-preview-download-status")) ==
               QStringLiteral("无法用系统查看器打开此文件，请点击“保存”后查看");
    }));
    QCOMPARE(viewer->paths.size(), 2);
    QVERIFY(dialog->findChild<DesktopButton *>(QStringLiteral("desktop-attachment-preview-pdf-save"))
                ->isVisible());
    QVERIFY(saveScreenArtifact(dialog, QStringLiteral("attachment_preview_pdf_viewer_refused.png")));
    installSystemViewer(before);
    dialog->findChild<DesktopButton *>(QStringLiteral("desktop-attachment-preview-pdf-save"))->click();
    QVERIFY(waitUntil([&] {
        return text(QStringLiteral("desktop-attachment-preview-download-status")) == QStringLiteral("已保存");
    }));
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray::fromStdString(pdf));
#endif
    QVERIFY(close());
}

void TestAttachmentPreviewDialog::failedPdfReloads()
{
    QWidget *dialog = open(preview(QStringLiteral("合同.pdf"), fileUrl("later.pdf")), m_loader);
    QVERIFY(dialog);
    QVERIFY(waitUntil(
        [this] { return !text(QStringLiteral("desktop-attachment-preview-pdf-failed-text")).isEmpty(); }));
    QCOMPARE(text(QStringLiteral("desktop-attachment-preview-pdf-failed-text")),
             QStringLiteral("PDF 下载失败，请检查网络后重试"));
    m_files->put("later.pdf", makePdfDocument(1));
    auto *reload =
        dialog->findChild<QAbstractButton *>(QStringLiteral("desktop-attachment-preview-pdf-reload"));
    QCOMPARE(reload->text(), QStringLiteral("重新加载"));
    reload->click();
    QVERIFY(waitUntil([dialog] {
#ifdef APP_HAS_QTPDF
        const auto *viewer = dialog->findChild<DesktopPdfPreview *>();
        return viewer && viewer->pageCount() == 1;
#else
        return dialog->findChild<DesktopButton *>(QStringLiteral("desktop-attachment-preview-pdf-open")) !=
               nullptr;
#endif
    }));
    QVERIFY(close());
}

void TestAttachmentPreviewDialog::closingCancelsThePdfLoad()
{
    auto watch = std::make_shared<CancelWatch>();
    const QString folder = m_root->filePath(QStringLiteral("slow"));
    AttachmentPdfFileLoader slowFiles([folder] { return folder; },
                                      [watch](QUrl, QString, std::chrono::milliseconds,
                                              AttachmentPdfCancelToken token, qint64,
                                              AttachmentPdfFileLoader::Progress) {
                                          return downloadUntilCancelled(std::move(token), watch);
                                      });
    auto loader = std::make_shared<const DesktopPdfPreviewLoader>(slowFiles);
    QWidget *dialog = open(preview(QStringLiteral("合同.pdf"), fileUrl("slow.pdf")), loader);
    QVERIFY(dialog);
    QVERIFY(waitUntil([watch] { return watch->started.load(); }));
    QCOMPARE(text(QStringLiteral("desktop-attachment-preview-pdf-loading-text")),
             QStringLiteral("正在加载 PDF"));
    QVERIFY(close());
    QVERIFY(waitUntil([watch] { return watch->cancelled.load(); }));
    QTest::qWait(50);
    QVERIFY(!m_window->findChild<QLabel *>(QStringLiteral("desktop-attachment-preview-pdf-failed-text")) ||
            !m_window->findChild<QLabel *>(QStringLiteral("desktop-attachment-preview-pdf-failed-text"))
                 ->isVisible());
    QVERIFY(waitUntil([&slowFiles] { return slowFiles.inFlightCount() == 0; }));
}

void TestAttachmentPreviewDialog::pictureZooms()
{
    m_files->put("site.png", smallPng().toStdString(), "image/png");
    QWidget *dialog = open(preview(QStringLiteral("现场.png"), fileUrl("site.png")));
    QVERIFY(dialog);
    QVERIFY(waitUntil([dialog] {
        const QWidget *canvas =
            dialog->findChild<QWidget *>(QStringLiteral("desktop-attachment-image-canvas"));
        return canvas && canvas->isVisible();
    }));
    const auto *zoom = dialog->findChild<QLabel *>(QStringLiteral("desktop-attachment-image-zoom"));
    QCOMPARE(zoom->text(), QStringLiteral("100%"));
    auto *zoomIn = dialog->findChild<QAbstractButton *>(QStringLiteral("desktop-attachment-image-zoom-in"));
    for (int step = 0; step < 10; ++step) {
        zoomIn->click();
    }
    QCOMPARE(zoom->text(), QStringLiteral("400%"));
    auto *zoomOut = dialog->findChild<QAbstractButton *>(QStringLiteral("desktop-attachment-image-zoom-out"));
    for (int step = 0; step < 20; ++step) {
        zoomOut->click();
    }
    QCOMPARE(zoom->text(), QStringLiteral("50%"));
    QVERIFY(close());
}

void TestAttachmentPreviewDialog::brokenPicture()
{
    m_files->put("broken.png", "not a picture", "image/png");
    QWidget *dialog = open(preview(QStringLiteral("现场.png"), fileUrl("broken.png")));
    QVERIFY(dialog);
    QVERIFY(waitUntil([this] {
        return text(QStringLiteral("desktop-attachment-image-failed-text")) ==
               QStringLiteral("图片加载失败，请稍后重试");
    }));
    QVERIFY(close());
}

void TestAttachmentPreviewDialog::unshownFilesSaveWhereChosen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("status");
    QTest::newRow("office document") << "付款申请附件.xlsx" << true << "已保存";
    QTest::newRow("other file") << "图纸.dwg" << true << "已保存";
    QTest::newRow("gone from the store") << "报价.docx" << false << "下载失败，请稍后重试";
}

void TestAttachmentPreviewDialog::unshownFilesSaveWhereChosen()
{
    QFETCH(QString, name);
    QFETCH(bool, stored);
    QFETCH(QString, status);
    const std::string content = std::string("PK\x03\x04") + std::string(4096, 'x');
    if (stored) {
        m_files->put(name.toStdString(), content, "application/octet-stream");
    }
    const QString target = m_root->filePath(QStringLiteral("saved.bin"));
    auto proposed = std::make_shared<QString>();
    installSystemFileChoosers(systemFileChooser(), [target, proposed](DesktopSaveDialogRequest request) {
        *proposed = request.proposedName;
        return chosenPath(target);
    });
    QWidget *dialog = open(preview(name, fileUrl(name.toStdString())));
    QVERIFY(dialog);
    auto *download =
        dialog->findChild<DesktopButton *>(QStringLiteral("desktop-attachment-preview-download"));
    QVERIFY(download);
    QCOMPARE(download->text(), QStringLiteral("下载"));
    download->click();
    QVERIFY(waitUntil(
        [&] { return text(QStringLiteral("desktop-attachment-preview-download-status")) == status; }));
    if (stored) {
        QCOMPARE(*proposed, name);
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray::fromStdString(content));
    } else {
        QVERIFY(!QFileInfo::exists(target));
    }
    QVERIFY(close());
}

APP_TEST_MAIN(TestAttachmentPreviewDialog)

#include "test_attachment_preview_dialog.moc"
