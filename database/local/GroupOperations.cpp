// Object groups: one row of table ObjectGroup each, found by name. Names are
// not unique; nothing here refuses a second group of the same name.

#include "database/local/OperationFrame.h"

namespace Vaultra {

namespace {

// Silent failures: these operations report them by their result only.
void NoTrace(const std::exception&) {}

}  // namespace

bool DatabaseImpl::GetGroup(CommonData::DeviceGroup& group)
{
    Lock lock(mutex_);
    if (!CheckDatabaseObject() || !CheckTable(tabObjectGroup, false))
        return false;
    return InTransaction(
        false,
        [&](Fb::Statement& statement) {
            statement.Prepare("select * from ObjectGroup where name = ?");
            statement.SetString(1, group.Name);
            statement.Execute();
            const bool found = statement.Fetch();
            if (found) {
                statement.GetInteger(1, group.id);
                statement.GetString(2, group.Name);
                statement.GetString(3, group.Notes);
            }
            return found;
        },
        NoTrace);
}

// Ordered by name; the identifiers are not read.
bool DatabaseImpl::GetGroupList(std::vector<CommonData::DeviceGroup>& groups)
{
    Lock lock(mutex_);
    groups.clear();
    if (!CheckDatabaseObject() || !CheckTable(tabObjectGroup, true))
        return false;
    return InTransaction(
        false,
        [&](Fb::Statement& statement) {
            statement.Prepare("select Name, Notes from ObjectGroup order by name");
            statement.Execute();
            while (statement.Fetch()) {
                CommonData::DeviceGroup group;
                statement.GetString(1, group.Name);
                statement.GetString(2, group.Notes);
                groups.push_back(group);
            }
            return true;
        },
        TraceFailure("Невозможно чтение списка групп"));
}

// One statement whose parameters are the given texts, in order.
template <class Failure>
bool DatabaseImpl::ExecuteWithTexts(const char* sql, std::initializer_list<const std::string*> texts,
                                    Failure&& onFailure)
{
    return InTransaction(
        false,
        [&](Fb::Statement& statement) {
            statement.Prepare(sql);
            int position = 1;
            for (const std::string* text : texts)
                statement.SetString(position++, *text);
            statement.Execute();
            return true;
        },
        onFailure);
}

// The new group's identifier comes from the generator; the record's is ignored.
bool DatabaseImpl::AddGroup(const CommonData::DeviceGroup& group)
{
    Lock lock(mutex_);
    if (!CheckDatabaseObject() || !CheckTable(tabObjectGroup, true))
        return false;
    return ExecuteWithTexts("insert into ObjectGroup values (GEN_ID(gen_group_id, 1), ?, ?)",
                            {&group.Name, &group.Notes}, TraceFailure("Невозможно добавление группы"));
}

// Every group of that name goes. Where the schema ties devices to their group,
// a group that devices still belong to cannot be removed; elsewhere its
// devices are left without a group.
bool DatabaseImpl::RemoveGroup(const std::string& name)
{
    Lock lock(mutex_);
    if (!CheckDatabaseObject() || !CheckTable(tabObjectGroup, true))
        return false;
    return ExecuteWithTexts("delete from ObjectGroup where name=?", {&name},
                            TraceFailure("Невозможно удаление группы"));
}

// Devices keep their group: they refer to its identifier.
bool DatabaseImpl::RenameGroup(const std::string& oldName, const std::string& newName)
{
    if (oldName == newName)
        return true;
    Lock lock(mutex_);
    if (!CheckDatabaseObject() || !CheckTable(tabObjectGroup, true))
        return false;
    return ExecuteWithTexts("update ObjectGroup set name=? where name=?", {&newName, &oldName}, NoTrace);
}

}  // namespace Vaultra
