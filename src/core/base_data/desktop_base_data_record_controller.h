#pragma once

#include "core/base_data/desktop_base_data_controller.h"

#include <QtCore/QStringList>

#include <concepts>
#include <utility>

// A repository of one base-data record: a page by query, a detail by id, create, update and the
// delete of one id (each failing by throwing).
template <typename Repository, typename Record, typename Query>
concept DesktopBaseDataRecordRepository = requires(const Repository &repository, Query query, Record record,
                                                   QString id)
{
    {
        repository.list(query)
        } -> std::same_as<QCoro::Task<DesktopListPaging::Page<Record>>>;
    {
        repository.detail(id)
        } -> std::same_as<QCoro::Task<Record>>;
    {
        repository.create(record)
        } -> std::same_as<QCoro::Task<void>>;
    {
        repository.update(record)
        } -> std::same_as<QCoro::Task<void>>;
    {
        repository.remove(id)
        } -> std::same_as<QCoro::Task<void>>;
};

// A base-data list that selects its rows (its form is the record itself; see
// DesktopBaseDataRules::selectingList) over a repository: the feature names the record's id and its
// save checks. A repository without a batch delete deletes one id at a time and refuses more.
template <typename Record, typename Query, typename Repository>
requires DesktopBaseDataRecordRepository<Repository, Record, Query>
class DesktopBaseDataRecordController : public DesktopBaseDataController<Record, Query, Record>
{
    using Base = DesktopBaseDataController<Record, Query, Record>;

public:
    using typename Base::Page;

    const Repository &repository() const { return m_repository; }

protected:
    DesktopBaseDataRecordController(Repository repository, DesktopBaseDataTexts texts,
                                    QObject *parent = nullptr)
        : Base(Query(), std::move(texts), DesktopBaseDataRules::selectingList(), parent)
        , m_repository(std::move(repository))
    {}

    QCoro::Task<Page> fetchPage(Query query) override { return m_repository.list(std::move(query)); }
    QCoro::Task<Record> fetchRecord(QString id) override { return m_repository.detail(std::move(id)); }
    QCoro::Task<void> fetchCreate(Record record) override { return m_repository.create(std::move(record)); }
    QCoro::Task<void> fetchUpdate(Record record) override { return m_repository.update(std::move(record)); }
    QCoro::Task<void> fetchRemovalOf(QString id) override { return m_repository.remove(std::move(id)); }

    QCoro::Task<void> fetchRemoval(QStringList ids) override
    {
        if constexpr (requires { m_repository.removeMany(ids); }) {
            return m_repository.removeMany(std::move(ids));
        } else {
            if (ids.size() != 1) {
                throw StateError(this->m_texts.deleteRefused);
            }
            return m_repository.remove(ids.front());
        }
    }

    QString formIdOf(const Record &record) const override { return this->idOf(record); }
    Record formOf(const Record &record) const override { return record; }
    Record blankForm() const override { return Record(); }
    // The feature's save rules replace the check of the request body.
    void checkForm(const Record &record) const override = 0;

private:
    Repository m_repository;
};

// A base-data list whose form dialog prepares a form of its own (`Form::fromRecord`, a blank `Form()`
// for a new record) over a repository with a batch delete: the feature names the record's and the
// form's id and its texts; the form's request body checks it.
template <typename Record, typename Query, typename Form, typename Repository>
class DesktopBaseDataFormController : public DesktopBaseDataController<Record, Query, Form>
{
    using Base = DesktopBaseDataController<Record, Query, Form>;

public:
    using typename Base::Page;

    const Repository &repository() const { return m_repository; }

protected:
    DesktopBaseDataFormController(Repository repository, DesktopBaseDataTexts texts, QString Record::*idField,
                                  QString Form::*formIdField, QObject *parent = nullptr)
        : Base(Query(), std::move(texts), parent)
        , m_repository(std::move(repository))
        , m_idField(idField)
        , m_formIdField(formIdField)
    {}

    QCoro::Task<Page> fetchPage(Query query) override { return m_repository.list(std::move(query)); }
    QCoro::Task<Record> fetchRecord(QString id) override { return m_repository.detail(std::move(id)); }
    QCoro::Task<void> fetchCreate(Form form) override { return m_repository.create(std::move(form)); }
    QCoro::Task<void> fetchUpdate(Form form) override { return m_repository.update(std::move(form)); }
    QCoro::Task<void> fetchRemoval(QStringList ids) override
    {
        return m_repository.removeMany(std::move(ids));
    }
    QString idOf(const Record &record) const override { return record.*m_idField; }
    QString formIdOf(const Form &form) const override { return form.*m_formIdField; }
    Form formOf(const Record &record) const override { return Form::fromRecord(record); }
    Form blankForm() const override { return Form(); }

private:
    Repository m_repository;
    QString Record::*m_idField;
    QString Form::*m_formIdField;
};
