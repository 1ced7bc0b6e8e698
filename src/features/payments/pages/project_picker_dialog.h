#pragma once

#include "features/payments/desktop_project_payment_controller.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class DesktopModalRoute;
class DesktopStateView;
class DesktopTextInput;
class QLabel;
class QStackedLayout;
class QVBoxLayout;

// The project chooser of the project payment form: a keyword search over the controller's project
// page (the first 50), run once on opening; a failed search keeps the list it had.
class ProjectPickerDialog final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectPickerDialog)

public:
    static inline const QString failureText = QStringLiteral("项目加载失败，请重试");

    ProjectPickerDialog(DesktopProjectPaymentController *controller, DesktopModalRoute *route,
                        QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    const QList<DesktopProjectPaymentProject> &projects() const { return m_projects; }
    // Searches with the trimmed keyword of the search input.
    void search();
    void choose(const DesktopProjectPaymentProject &project);

private:
    QCoro::Task<void> runSearch();
    void refresh();

    QPointer<DesktopProjectPaymentController> m_controller;
    QPointer<DesktopModalRoute> m_route;
    QList<DesktopProjectPaymentProject> m_projects;
    bool m_loading = true;
    std::optional<QString> m_error;
    DesktopTextInput *m_keyword = nullptr;
    QStackedLayout *m_stack = nullptr;
    DesktopStateView *m_spinner = nullptr;
    QLabel *m_errorLabel = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_rows = nullptr;
};

// Shows the chooser; completes with the tapped project, none after "取消".
QCoro::Task<std::optional<DesktopProjectPaymentProject>>
showProjectPickerDialog(QWidget *context, DesktopProjectPaymentController *controller);
