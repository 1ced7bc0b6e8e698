#pragma once

#include "core/files/desktop_file_choosers.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class DesktopButton;
class DesktopModalRoute;
class QCheckBox;
class QLabel;

// What the user import sends: the picked workbook and whether existing users are updated.
struct DesktopSystemImportDraft
{
    std::optional<DesktopPickedLocalFile> file;
    bool updateSupport = false;
};

// The body of the import dialog: picks the workbook, sets the update flag and downloads the template.
// A failed pick or download is shown under it; the draft keeps its earlier file.
class DesktopSystemImportFields final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSystemImportFields)

public:
    using Picker = std::function<QCoro::Task<QList<DesktopPickedLocalFile>>()>;

    // Without a picker the system file dialog is used.
    DesktopSystemImportFields(std::shared_ptr<DesktopSystemImportDraft> draft, std::function<void()> changed,
                              std::function<QCoro::Task<void>()> downloadTemplate, Picker pick = {},
                              QWidget *parent = nullptr);

    void pick();
    void download();
    bool isBusy() const { return m_busy; }

protected:
    void changeEvent(QEvent *event) override;

private:
    enum class Work
    {
        pick,
        download
    };
    static QCoro::Task<void> run(QPointer<DesktopSystemImportFields> self, Work work);
    static QCoro::Task<void> pickInto(QPointer<DesktopSystemImportFields> self);
    void sync();

    std::shared_ptr<DesktopSystemImportDraft> m_draft;
    std::function<void()> m_changed;
    std::function<QCoro::Task<void>()> m_download;
    Picker m_pick;
    bool m_busy = false;
    QString m_error;
    DesktopButton *m_file = nullptr;
    QCheckBox *m_update = nullptr;
    DesktopButton *m_template = nullptr;
    QLabel *m_working = nullptr;
    QLabel *m_errorLine = nullptr;
};

// Awaits the import and keeps its report for the dialog that follows.
QCoro::Task<void> storeImportReport(QCoro::Task<QString> importing,
                                    std::shared_ptr<std::optional<QString>> report);

// The service's report as plain text: line-break tags become line breaks, every other tag goes.
QString cleanedSystemImportReport(const QString &report);

// The "用户导入结果" dialog over the cleaned report, "导入完成" when it is empty.
QCoro::Task<void> showDesktopSystemImportReport(QWidget *context, QString report,
                                                std::function<void(DesktopModalRoute *route)> opened);
