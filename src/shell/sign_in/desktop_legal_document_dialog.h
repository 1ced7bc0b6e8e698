#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <optional>

class QWidget;

// One of the legal documents that ship with the application, read and shown in a dialog.
class DesktopLegalDocumentDialog final
{
public:
    DesktopLegalDocumentDialog() = delete;

    static constexpr int contentWidth = 820;
    static constexpr int contentHeight = 600;

    // The document's text from the application's assets; none when it cannot be read.
    static std::optional<QString> loadAsset(const QString &assetPath);
    // The inner HTML of the body, or the whole text when there is no body.
    static QString bodyOf(const QString &html);
    // The style sheet the documents are rendered with.
    static QString styleSheet();

    // Opens the dialog in the context's window and completes when it is closed.
    static QCoro::Task<void> show(QWidget *context, QString title, QString html);
};
