// Dialog 265, the file export dialog, in its two forms: "QIF File Export" (ExportQIF) and
// "CSV File Export" (ExportCSV). The creation parameter is the address of the ACCOUNT record
// to export, owned by the caller while the dialog lives; only its Record_Number, holder and
// name are read. The dialog ends with 1 once an export succeeded or with OK, 0 with Cancel.
#pragma once

#include "os2types.h"
#include "pmtypes.h"

namespace finance {

MRESULT QIFFileExportDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT CSVFileExportDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace finance
