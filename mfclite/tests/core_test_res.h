#pragma once
// Resource ids of the class library's tests.
#define IDD_CORE_BASIC 100
#define IDD_CORE_INNER 101
#define IDC_CORE_OWNERDRAW 1001
#define IDC_CORE_EDIT 1002
#define IDC_CORE_PLAIN 1003
#define IDC_CORE_MISSING 1099
#define IDS_CORE_HELLO 200
#define IDS_CORE_FORMAT 201
