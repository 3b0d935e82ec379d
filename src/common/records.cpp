/*
 * Defines the one zero-initialised ACC_INFO that its users share.
 */
#include "records.h"

ACC_INFO Acc_Info_Temp = {};
