// The package FINSQL: the statement texts of the store by section, the tables of the
// database FINANCE, and the program identity that ties the store to this package.
#pragma once

#include "sqlrt.h"

// The bound package (sections 1-89; section 17 is unassigned).
extern const sqla_package kFinsqlPackage;

// The identity every statement of the store names, and the runtime-information block.
extern const sqla_program_id kFinsqlProgramId;
extern const sqla_runtime_info kFinsqlRuntimeInfo;
