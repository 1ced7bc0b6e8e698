#pragma once

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtPdf/QPdfDocument>
#include <QtPdfWidgets/QPdfView>
#include <QtWidgets/QWidget>

#include <functional>

class DesktopButton;
class QLabel;
class QStackedLayout;

// A local PDF file as a vertically scrolling column of pages with a floating page control. The view
// owns the documents it opens and closes each exactly once, also when a new path arrives while the
// old document is still opening.
class DesktopPdfPreview final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopPdfPreview)

public:
    explicit DesktopPdfPreview(const QString &path, std::function<void()> reload = {},
                               QWidget *parent = nullptr);
    ~DesktopPdfPreview() override;

    // A different path opens that file; the same path changes nothing.
    void setPath(const QString &path);
    const QString &path() const { return m_path; }
    void setReload(std::function<void()> reload);

    int currentPage() const { return m_currentPage; }
    int pageCount() const { return m_pageCount; }
    bool isFailed() const { return m_failed; }
    bool isLoaded() const { return m_document != nullptr; }
    // Documents asked to close so far, for the owner's checks.
    int closedDocumentCount() const { return m_closedCount; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void open();
    void release();
    // Disposes the controller and closes the documents set aside, as a new path or release does.
    void retire(QPdfView *controller, QPdfDocument *loaded, QPdfDocument *opening, bool finally);
    void closeDocument(QPdfDocument *document);
    void onStatus(QPdfDocument *document, QPdfView *controller);
    void onPageChanged(QPdfView *controller, int page);
    void movePage(int delta);
    void refresh();
    void placePageControl();

    QString m_path;
    std::function<void()> m_reload;
    QPointer<QPdfView> m_controller;
    QPointer<QPdfDocument> m_opening;
    QPointer<QPdfDocument> m_document;
    QSet<QPdfDocument *> m_closing;
    int m_currentPage = 1;
    int m_pageCount = 0;
    bool m_failed = false;
    int m_closedCount = 0;

    QStackedLayout *m_stack;
    QWidget *m_loading;
    QWidget *m_error;
    DesktopButton *m_reloadButton;
    QWidget *m_pages;
    QWidget *m_pageControl;
    DesktopButton *m_previous;
    DesktopButton *m_next;
    QLabel *m_pageLabel;
};
