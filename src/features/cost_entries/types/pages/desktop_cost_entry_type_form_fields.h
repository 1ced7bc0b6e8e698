#pragma once

#include "features/cost_entries/types/desktop_cost_entry_type_form.h"
#include "kit/base_data/desktop_base_data_form_dialog.h"

#include <QtCore/QPointer>

#include <optional>

class DesktopCostEntryTypeController;
class DesktopFormField;
class DesktopSegmentSelect;
class DesktopTextInput;
template <typename T>
class DesktopOptionSelect;

// The five values of the cost entry type form dialog: entry type, name, sort order, status and remark,
// filled once from the controller's prepared form.
class DesktopCostEntryTypeFormFields final : public DesktopBaseDataFormEditor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopCostEntryTypeFormFields)

public:
    explicit DesktopCostEntryTypeFormFields(DesktopCostEntryTypeController *controller,
                                            QWidget *parent = nullptr);
    ~DesktopCostEntryTypeFormFields() override;

    bool fill() override;
    bool isFilled() const override { return m_baseline.has_value(); }
    bool isDirty() const override;
    void setEditable(bool editable) override;
    QCoro::Task<void> save() override;

    // The form of what is typed; throws ArgumentError "请输入有效排序值" for a sort order that is not
    // a number.
    DesktopCostEntryTypeForm draft() const;

    DesktopOptionSelect<QString> *entryTypeSelect() const { return m_entryType; }
    DesktopTextInput *nameInput() const { return m_name; }
    DesktopTextInput *sortOrderInput() const { return m_sortOrder; }
    DesktopSegmentSelect *statusSelect() const { return m_status; }
    DesktopTextInput *remarkInput() const { return m_remark; }

private:
    void showEntryType();
    void showStatus();

    QPointer<DesktopCostEntryTypeController> m_controller;
    std::optional<DesktopCostEntryTypeForm> m_baseline;
    QString m_entryTypeCode = QStringLiteral("project_payment");
    QString m_statusCode = QStringLiteral("enabled");
    DesktopOptionSelect<QString> *m_entryType = nullptr;
    DesktopTextInput *m_name = nullptr;
    DesktopTextInput *m_sortOrder = nullptr;
    DesktopSegmentSelect *m_status = nullptr;
    DesktopFormField *m_statusField = nullptr;
    DesktopTextInput *m_remark = nullptr;
};
