/*
 * Each setter stores its value first, then calls a virtual hook that the base class leaves empty.
 */
#include "app/views/DatabaseContainer.h"

void DatabaseContainer::setDatabase(Vaultra::IDatabase* db)
{
    database_ = db;
    databaseChanged(db);
}

void DatabaseContainer::setObjectId(int id)
{
    objectId_ = id;
    objectChanged(id);
}

void DatabaseContainer::databaseChanged(Vaultra::IDatabase*) {}

void DatabaseContainer::objectChanged(int) {}
