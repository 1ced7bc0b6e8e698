/*
 * Checks the establishment form's input and turns each failed rule into a text for its field.
 * validateNew walks the fields in a fixed order, gathers every refusal instead of stopping at the
 * first, and returns an empty result when the form may go on. The amount rules are kept apart:
 * amountRefusal and avAmountRefusal read the same money rule with different texts, and validateNew
 * uses the former.
 */
#include "features/projects/establish/project_establish_draft_validator.h"

#include "core/number_rule.h"

QString ProjectEstablishDraftValidator::amountRefusal(const QString &text)
{
    NumberRule::Rule rule = NumberRule::money(QStringLiteral("初始立项金额"));
    rule.texts[NumberRule::Fault::Empty] = QStringLiteral("请填写初始立项金额");
    rule.texts[NumberRule::Fault::Format] = QStringLiteral("初始立项金额格式不正确");
    return NumberRule::read(text, rule).message;
}

QString ProjectEstablishDraftValidator::avAmountRefusal(const QString &text)
{
    using NumberRule::Fault;
    NumberRule::Rule rule = NumberRule::money(QStringLiteral("初始立项金额"));
    // Faults left out of this list keep the texts that NumberRule::money gave them.
    for (const Fault fault : {Fault::Empty, Fault::Format, Fault::Exponent, Fault::Negative, Fault::Zero,
                              Fault::Scale, Fault::Above}) {
        rule.texts[fault] = QStringLiteral("初始立项金额须为有效正数，保留两位小数");
    }
    return NumberRule::read(text, rule).message;
}

ProjectEstablishDraftValidation
ProjectEstablishDraftValidator::validateNew(const ProjectEstablishDraftInput &input)
{
    ProjectEstablishDraftValidation errors;
    auto add = [&errors](ProjectEstablishField field, const QString &message) {
        errors = errors.put(field, message);
    };

    if (input.projectName.trimmed().isEmpty()) {
        add(ProjectEstablishField::projectName, QStringLiteral("请填写项目名称"));
    }
    if (!input.client) {
        add(ProjectEstablishField::client, QStringLiteral("请选择客户名称"));
    }
    if (input.clientPrincipal.trimmed().isEmpty()) {
        add(ProjectEstablishField::clientPrincipal, QStringLiteral("请填写客户负责人"));
    }
    if (!input.hasProjectManager) {
        add(ProjectEstablishField::projectManager, QStringLiteral("请选择项目负责人"));
    }
    if (!input.establishDate) {
        add(ProjectEstablishField::establishDate, QStringLiteral("请选择立项日期"));
    }
    if (!input.entryDate) {
        add(ProjectEstablishField::entryDate, QStringLiteral("请选择进场时间"));
    }
    if (!input.exitDate) {
        add(ProjectEstablishField::exitDate, QStringLiteral("请选择撤场时间"));
    }
    // The order rules run only when both dates are present, so a field already reported as missing
    // is not reported again. Equal values pass: an entry on 9 May is refused for an establishment
    // on 10 May, but the same moment is accepted.
    if (input.establishDate && input.entryDate && input.entryDate->value < input.establishDate->value) {
        add(ProjectEstablishField::entryDate, QStringLiteral("进场时间不能早于立项日期"));
    }
    if (input.entryDate && input.exitDate && input.exitDate->value < input.entryDate->value) {
        add(ProjectEstablishField::exitDate, QStringLiteral("撤场时间不能早于进场时间"));
    }
    if (const QString refusal = amountRefusal(input.initialProjectAmount); !refusal.isEmpty()) {
        add(ProjectEstablishField::initialProjectAmount, refusal);
    }
    // One usable entry is enough, and an empty list has none, so it is refused.
    const bool usable =
        std::any_of(input.attachments.cbegin(), input.attachments.cend(), [](const UploadResult &entry) {
            const bool hasId = entry.ossId && !entry.ossId->trimmed().isEmpty();
            // A non-blank id counts whatever the status; without one, a local path counts unless
            // the file is over the limit.
            return hasId || (entry.status != UploadStatus::overLimit && !entry.localPath.trimmed().isEmpty());
        });
    if (!usable) {
        add(ProjectEstablishField::attachment, QStringLiteral("请上传附件"));
    }
    return errors;
}
