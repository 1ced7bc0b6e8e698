#pragma once

#include "core/async/shared_result.h"
#include "core/base_data/desktop_base_data_export.h"
#include "kit/base_data/desktop_base_data_page.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_option_radios.h"
#include "kit/table/desktop_data_table.h"

#include "support/shown_texts.h"
#include "support/test_support.h"

#include <QtWidgets/QLabel>

#include <algorithm>
#include <chrono>
#include <optional>
#include <type_traits>

// Whether the widget is there and shown in its window.
inline bool shown(const QWidget *widget)
{
    return widget && widget->isVisibleTo(widget->window());
}

// The labels of the radios' shown options, in order.
inline QStringList radioLabels(const DesktopOptionRadios *radios)
{
    QStringList labels;
    for (const auto &option : radios->shownOptions()) {
        labels.append(option.second);
    }
    return labels;
}

// What a test of a base-data page finds and does alike on the shown page, whatever the page: the
// access of the test's rights with live checks, the export's save dialog answer, the shown dialogs
// and their texts, toasts, the table's rows, cells and row operations. Header-only because every test
// file builds into its own executable.
//
// The world derives from BaseDataPageWorld<World> and holds `std::unique_ptr<Page> page` (a page with
// a static `objectStem`, the definition's name) and `Rights live`, the rights the live checks answer
// (create, edit, remove, exportList and, where a test takes it away, read).
template <typename World>
struct BaseDataPageWorld
{
    // The export's save dialog answer: a path, or none; while `savePending` is not done the dialog
    // stays open.
    std::optional<QString> savePath;
    std::optional<SharedResult<void>> savePending;
    int saveDialogs = 0;

    // The access of these rights, whose live checks answer what `live` holds when asked.
    template <typename Rights>
    DesktopBaseDataAccess access(Rights flags)
    {
        DesktopBaseDataAccess result;
        result.create = flags.create;
        result.edit = flags.edit;
        result.remove = flags.remove;
        result.exportList = flags.exportList;
        World *world = &self();
        if constexpr (requires { flags.read; }) {
            result.read = flags.read;
            result.canReadNow = [world] { return world->live.read; };
        } else {
            result.read = true;
            result.canReadNow = [] { return true; };
        }
        result.canCreateNow = [world] { return world->live.create; };
        result.canEditNow = [world] { return world->live.edit; };
        result.canDeleteNow = [world] { return world->live.remove; };
        result.canExportNow = [world] { return world->live.exportList; };
        return result;
    }

    // The shell rebuilds the page with fewer (or more) rights, which the live checks answer too.
    template <typename Rights>
    void grant(Rights flags)
    {
        self().live = flags;
        self().page->setAccess(access(flags));
    }

    // The export's save dialog of the page answers from savePath.
    void answerSavesHere()
    {
        self().page->setSaveLocationChooser([this](DesktopSaveDialogRequest) { return answerSave(this); });
    }

    static QCoro::Task<std::optional<QString>> answerSave(BaseDataPageWorld *world)
    {
        ++world->saveDialogs;
        if (world->savePending) {
            const SharedResult<void> pending = *world->savePending;
            co_await pending;
        }
        // co_return of a member moves from it: hand out a copy.
        const std::optional<QString> path = world->savePath;
        co_return path;
    }

    void close() { self().page.reset(); }

    DesktopBaseDataPage *basePage() const { return self().page.get(); }
    // The window the page and its overlay dialogs stand in.
    QWidget *root() const { return static_cast<QWidget *>(basePage())->window(); }

    template <typename T>
    T *find(const QString &name) const
    {
        return root()->template findChild<T *>(name);
    }
    // The page's own part with that suffix.
    template <typename T>
    T *part(const QString &suffix) const
    {
        return find<T>(stem() + suffix);
    }

    // The shown dialog of the window's overlay with that object name, once it is there.
    DesktopModalDialog *dialog(const QString &name,
                               std::chrono::milliseconds timeout = std::chrono::seconds(10)) const
    {
        DesktopModalDialog *found = nullptr;
        waitUntil(
            [&] {
                for (DesktopModalDialog *dialog : root()->template findChildren<DesktopModalDialog *>(name)) {
                    if (dialog->isVisible()) {
                        found = dialog;
                    }
                }
                return found != nullptr;
            },
            timeout);
        return found;
    }
    DesktopModalDialog *formDialog() const { return dialog(stem() + QStringLiteral("-form-dialog")); }
    DesktopModalDialog *deleteDialog() const { return dialog(stem() + QStringLiteral("-delete-dialog")); }

    // Clicks "新增" and gives the form dialog it opens.
    DesktopModalDialog *openCreateForm() const
    {
        part<DesktopButton>(QStringLiteral("-create"))->click();
        return formDialog();
    }

    // Whether a dialog of that name is shown now (a closed one may linger until it is deleted).
    bool dialogShown(const QString &name) const
    {
        const QList<DesktopModalDialog *> dialogs = root()->template findChildren<DesktopModalDialog *>(name);
        return std::any_of(dialogs.cbegin(), dialogs.cend(),
                           [](const DesktopModalDialog *dialog) { return shown(dialog); });
    }

    // How many modal or detail dialogs are shown now.
    int shownDialogs() const
    {
        int count = 0;
        for (const QWidget *dialog : root()->template findChildren<QWidget *>()) {
            const bool modal =
                qobject_cast<const DesktopModalDialog *>(dialog) || dialog->inherits("DesktopDetailDialog");
            if (modal && dialog->isVisible()) {
                ++count;
            }
        }
        return count;
    }

    // The editor of the open form dialog, once it is filled.
    template <typename Fields>
    Fields *fields() const
    {
        Fields *found = nullptr;
        waitUntil([&] {
            for (Fields *fields : root()->template findChildren<Fields *>()) {
                if (fields->isVisible() && fields->isFilled()) {
                    found = fields;
                }
            }
            return found != nullptr;
        });
        return found;
    }

    QStringList rowIds() const
    {
        QStringList ids;
        for (const DesktopTableRowData &row : basePage()->table()->rows()) {
            ids.append(row.id);
        }
        return ids;
    }
    // The keys of the table's columns, in order.
    QStringList columnKeys() const
    {
        QStringList keys;
        for (const DesktopTableColumn &column : basePage()->table()->columns()) {
            keys.append(column.key);
        }
        return keys;
    }
    QStringList cellsOf(const QString &id) const
    {
        for (const DesktopTableRowData &row : basePage()->table()->rows()) {
            if (row.id == id) {
                return row.cells;
            }
        }
        return {};
    }

    // The labels (tooltips) of a row's operations.
    QStringList operations(const QString &id) const
    {
        QStringList labels;
        for (const DesktopTableCellAction &action : actionsOf(id)) {
            labels.append(action.tooltip);
        }
        return labels;
    }

    // Runs the operation of a row with that label, as a click does.
    bool runOperation(const QString &id, const QString &label) const
    {
        for (const DesktopTableCellAction &action : actionsOf(id)) {
            if (action.tooltip == label && action.onPressed) {
                action.onPressed();
                return true;
            }
        }
        return false;
    }

    // The shown text of the label with that name.
    QString lineText(const QString &name) const
    {
        for (const QLabel *label : root()->template findChildren<QLabel *>(name)) {
            if (shown(label)) {
                return label->text();
            }
        }
        return QString();
    }

    // The question or notice a confirmation dialog shows now.
    static QString dialogMessage(const DesktopModalDialog *dialog)
    {
        for (const QLabel *label : dialog->findChildren<QLabel *>(QStringLiteral("desktop-modal-message"))) {
            if (label->isVisibleTo(dialog)) {
                return label->text();
            }
        }
        return QString();
    }

    // The texts of the shown labels inside a widget.
    static QStringList labels(const QWidget *widget)
    {
        QStringList texts;
        for (const QLabel *label : widget->findChildren<QLabel *>()) {
            if (label->isVisibleTo(widget) && !label->text().isEmpty()) {
                texts.append(label->text());
            }
        }
        return texts;
    }

    // Whether a toast ending in this text stands in the window.
    bool toastShown(const QString &text) const { return toastEndingIn(root(), text); }
    // Whether a toast with this text anywhere stands in the window.
    bool toastContaining(const QString &text) const { return toastHolding(root(), text); }
    bool anyToast() const { return !root()->template findChildren<QWidget *>(toastName).isEmpty(); }

    // Collects the export's progress texts as they change, each once in a row.
    static void recordProgress(DesktopBaseDataExport *run, QStringList *progress)
    {
        QObject::connect(run, &ChangeNotifier::changed, run, [run, progress] {
            const QString text = run->progressText();
            if (!text.isEmpty() && (progress->isEmpty() || progress->back() != text)) {
                progress->append(text);
            }
        });
    }

private:
    static inline const QString toastName = QStringLiteral("desktop-toast-semantics");

    World &self() { return static_cast<World &>(*this); }
    const World &self() const { return static_cast<const World &>(*this); }
    static QString stem() { return std::remove_cvref_t<decltype(*std::declval<World &>().page)>::objectStem; }

    // The actions of the row's last (operations) column.
    QList<DesktopTableCellAction> actionsOf(const QString &id) const
    {
        const DesktopTableColumn &column = basePage()->table()->columns().back();
        for (const DesktopTableRowData &row : basePage()->table()->rows()) {
            if (row.id == id && column.cellBuilder) {
                const std::optional<DesktopTableCell> cell = column.cellBuilder(row, 0);
                return cell ? cell->actions : QList<DesktopTableCellAction>();
            }
        }
        return {};
    }
};
