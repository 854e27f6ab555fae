#include "app/shell/objects/ObjectClearing.h"

#include <list>

#include "database/ScopedTransaction.h"

bool clearObjectRecords(Vaultra::IDatabase& database, int serial)
{
    try {
        Vaultra::ScopedTransaction transaction(&database);
        // The database clears diesel records one engine at a time.
        std::list<unsigned char> engines;
        database.GetDieselNumbers(serial, engines);
        bool cleared = true;
        for (unsigned char engine : engines)
            cleared = cleared && database.ClearTable(tabDiesel, serial, engine, 0, nullptr, nullptr);
        // The engine list gives no result of its own: one that could not be
        // read, or that missed an engine, leaves records behind.
        cleared = cleared && database.GetDieselCount(serial) == 0;
        for (enTableType table : {tabGPS, tabSys, tabBitTag, tabByteTag, tabIntTag, tabFloatTag})
            cleared = cleared && database.ClearTable(table, serial, 0, 0, nullptr, nullptr);
        // The read position goes back to the start only when nothing is left:
        // records still stored would otherwise be read and stored again.
        if (!cleared)
            return false;
        database.SetFramePtr(serial, 0);
        database.SetRotationCount(serial, 0);
        database.SetSessionID(serial, 0);
        transaction.Commit();
        return true;
    } catch (...) {
        return false;
    }
}
