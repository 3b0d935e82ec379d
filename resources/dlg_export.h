// Items of dialog 265, the file export dialog ("QIF File Export", retitled "CSV File Export"
// in its CSV form).
#pragma once

#define IDD_FILEEXPORT 265
#define IDT_EXPORT_START_LABEL 102
#define IDT_EXPORT_END_LABEL 103
#define IDE_EXPORT_START 104
#define IDE_EXPORT_END 105
#define IDC_EXPORT_ALL 106          // "All Transactions"
#define IDC_EXPORT_CROSSPOSTED 107  // "Allow Cross Posted Items"
#define IDT_EXPORT_FILE_LABEL 108
#define IDE_EXPORT_FILE 109
#define IDB_EXPORT_BROWSE 110       // "..."
#define IDB_EXPORT_NOHELP 112
#define IDB_EXPORT_RUN 113          // "~Export QIF" / "~Export CSV"
#define IDT_EXPORT_ACCOUNT_LABEL 114
#define IDT_EXPORT_ACCOUNT_NAME 115
#define IDT_EXPORT_ACCOUNT_HOLDER 116
#define IDT_EXPORT_RECORD 600       // hidden: the account record's address
