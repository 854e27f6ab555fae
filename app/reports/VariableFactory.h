#pragma once
// Builds the variable a report's descriptor names.

#include "app/reports/Report.h"
#include "app/reports/Variable.h"
#include "database/IDatabase.h"

namespace VariableLibrary {

// A new variable (reference count 0: the caller's first InterfacePtr holds
// it) reading from `database`, or null for a source type without a variable
// (13, 14, 17, the constant 28, and any unknown number).
Variable* createVariable(const VariableDescriptor& descriptor, Vaultra::IDatabase* database);

}  // namespace VariableLibrary
