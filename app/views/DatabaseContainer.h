#pragma once
// What a view knows of where its data comes from: the database it reads and
// the chosen object (or, for group reports, the chosen group's name).

#include <string>

#include "common/InterfacePtr.h"
#include "database/IDatabase.h"

class DatabaseContainer {
public:
    virtual ~DatabaseContainer() = default;

    // Holds a reference to `db` (releasing the previous one), then notifies.
    void setDatabase(Vaultra::IDatabase* db);
    void setObjectId(int id);
    // Store without notification.
    void assignObjectId(int id) { objectId_ = id; }
    void setObjectName(const std::string& name) { objectName_ = name; }

    Vaultra::IDatabase* database() const { return database_.Get(); }
    int objectId() const { return objectId_; }
    std::string objectName() const { return objectName_; }

protected:
    virtual void databaseChanged(Vaultra::IDatabase* db);
    virtual void objectChanged(int id);

private:
    int objectId_ = -1;
    std::string objectName_;
    Common::InterfacePtr<Vaultra::IDatabase> database_;
};
