#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <utility>

// One chooser step of a form page: the options are loaded when there are none yet or their last load
// failed, then the chooser opens over them; without options the failure, else the empty text, is the
// page's error notice. The page is marked picking from the start until the chooser closes. A chooser
// that reads its own options (a search over the users) gives no `offered`: it opens at once.
template <typename Option>
struct DesktopFormChooser
{
    QPointer<QWidget> page;
    // Whether what offers the options (the page's controller) is still there.
    std::function<bool()> available;
    std::function<QList<Option>()> offered;
    // The failure of the options' last load.
    std::function<std::optional<QString>()> failure;
    // Loads the options, afresh (`force`) after a failure.
    std::function<QCoro::Task<void>(bool force)> load;
    // "暂无可选项目".
    QString emptyText;
    std::function<void(const QString &error)> errorNotice;
    // The page's picking mark, where it has one.
    std::function<void(bool picking)> picking;
    // Opens the chooser over the options (none for a chooser that reads its own): the chosen one, none when
    // cancelled.
    std::function<QCoro::Task<std::optional<Option>>(QList<Option> options)> choose;
};

// Runs the step: the chosen option, none when the chooser was cancelled, had nothing to offer or the
// page closed meanwhile.
template <typename Option>
QCoro::Task<std::optional<Option>> runDesktopFormChooser(DesktopFormChooser<Option> chooser)
{
    const auto picking = [&chooser](bool on) {
        if (chooser.picking) {
            chooser.picking(on);
        }
    };
    picking(true);
    const bool offers = static_cast<bool>(chooser.offered);
    if (offers && (chooser.offered().isEmpty() || chooser.failure())) {
        QCoro::Task<void> loading = chooser.load(chooser.failure().has_value());
        co_await std::move(loading);
    }
    if (!chooser.page) {
        co_return std::nullopt;
    }
    if (!chooser.available()) {
        picking(false);
        co_return std::nullopt;
    }
    const QList<Option> options = offers ? chooser.offered() : QList<Option>();
    if (offers && options.isEmpty()) {
        picking(false);
        chooser.errorNotice(chooser.failure().value_or(chooser.emptyText));
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<Option>> choosing = chooser.choose(options);
    std::optional<Option> chosen = co_await std::move(choosing);
    if (!chooser.page) {
        co_return std::nullopt;
    }
    picking(false);
    co_return chosen;
}

// The option at the place a chooser of labels answers; none when it was cancelled.
template <typename Option>
QCoro::Task<std::optional<Option>> desktopFormOptionAt(QCoro::Task<std::optional<int>> picking,
                                                       QList<Option> options)
{
    const std::optional<int> place = co_await std::move(picking);
    if (!place || *place < 0 || *place >= options.size()) {
        co_return std::nullopt;
    }
    co_return options.at(*place);
}
