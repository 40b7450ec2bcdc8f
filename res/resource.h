#pragma once

// Dialogs
#define IDD_ABOUTBOX 100
#define IDD_MAIN_DIALOG 102

// Controls
#define IDC_FOLDER_TREE 1000
#define IDC_STATUS_TEXT 1001

// Strings
#define IDS_ABOUTBOX 101
#define IDS_STATUS_FORMAT 136

// Icons
#define IDR_MAINFRAME 128
#define IDI_FOLDER_CLOSED 129
#define IDI_FOLDER_OPEN 130
#define IDI_DRIVE_CDROM 131
#define IDI_DRIVE_REMOVABLE 132
#define IDI_DRIVE_FLOPPY 133
#define IDI_DRIVE_FIXED 5
#define IDI_COMPUTER 137

// System-menu command
#define IDM_ABOUTBOX 0x0010
