/*
 * Reads an HTML document from the application's resources and shows it in a modal dialog. The text
 * goes from loadAsset through bodyOf to show, which renders it with styleSheet() in a text browser
 * and waits until the dialog is closed. The steps share no state, so the caller carries the text
 * from one to the next.
 */
#include "shell/sign_in/desktop_legal_document_dialog.h"

#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QVBoxLayout>

// Q_INIT_RESOURCE has to be expanded outside any namespace, hence this free function. It registers
// the resources even when they sit in a static library whose own registration the linker would
// drop.
static void initLegalDocumentResources()
{
    Q_INIT_RESOURCE(desktop_app_resources);
}

std::optional<QString> DesktopLegalDocumentDialog::loadAsset(const QString &assetPath)
{
    initLegalDocumentResources();
    QFile file(QStringLiteral(":/") + assetPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // An empty file gives an empty string, not nullopt; only a failed open counts as unreadable.
    return QString::fromUtf8(file.readAll());
}

QString DesktopLegalDocumentDialog::bodyOf(const QString &html)
{
    // The greedy group runs to the last closing body tag, across line breaks and in either letter
    // case: "<BODY id='a'><p>x</p></BODY>" gives "<p>x</p>".
    static const QRegularExpression body(QStringLiteral("<body[^>]*>(.*)</body\\s*>"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = body.match(html);
    return match.hasMatch() ? match.captured(1) : html;
}

QString DesktopLegalDocumentDialog::styleSheet()
{
    return QStringLiteral("body, main { margin: 0; color: #606266; font-size: 14px; line-height: 165%; }"
                          "h1 { font-size: 24px; font-weight: bold; margin-top: 0; margin-bottom: 12px; }"
                          "h2 { font-size: 18px; font-weight: bold; margin-top: 24px; margin-bottom: 8px; }"
                          "p { margin-top: 8px; margin-bottom: 8px; }"
                          "li { margin-top: 4px; margin-bottom: 4px; }"
                          "table { margin-top: 12px; margin-bottom: 12px; border: 1px solid #EBEEF5; "
                          "border-collapse: collapse; }"
                          "th { background-color: #F5F7FA; font-weight: 600; padding: 6px 10px; "
                          "border: 1px solid #EBEEF5; }"
                          "td { padding: 6px 10px; border: 1px solid #EBEEF5; }");
}

QCoro::Task<void> DesktopLegalDocumentDialog::show(QWidget *context, QString title, QString html)
{
    DesktopModalStack::Builder builder = [title, html](DesktopModalRoute *route) -> QWidget * {
        auto *dialog = new DesktopModalDialog(title, DesktopModalPresentation::Form);
        dialog->setObjectName(QStringLiteral("desktop-legal-document-dialog"));
        auto *browser = new QTextBrowser;
        browser->setObjectName(QStringLiteral("desktop-legal-document-content"));
        browser->setFixedSize(contentWidth, contentHeight);
        browser->setFrameShape(QFrame::NoFrame);
        browser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The documents are our own; nothing in them is followed or fetched.
        browser->setOpenLinks(false);
        browser->setOpenExternalLinks(false);
        browser->document()->setDefaultFont(DesktopThemeFonts::font(14));
        // The default style sheet applies only to HTML set after it, so it has to come before
        // setHtml.
        browser->document()->setDefaultStyleSheet(styleSheet());
        browser->setHtml(html);
        dialog->setContent(browser);
        dialog->setDialogWidth(contentWidth + 48);
        dialog->cancelButton()->hide();
        dialog->setConfirmLabel(QStringLiteral("关闭"));
        // The callbacks hold the route weakly, so one that fires after the route is deleted does
        // nothing.
        QPointer<DesktopModalRoute> guarded(route);
        const auto close = [guarded] {
            if (guarded) {
                guarded->close();
            }
        };
        dialog->setOnConfirm(close);
        dialog->setOnCancel(close);
        return dialog;
    };
    // Confirm and cancel both close the route without a value, so the bool result carries no
    // meaning and is dropped.
    co_await showDesktopModalDialog<bool>(context, std::move(builder));
}
