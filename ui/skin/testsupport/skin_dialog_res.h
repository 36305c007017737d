#pragma once
// Dialog templates of the skinned dialog tests: one per section, with the
// section's controls (its title and close button come from the dialog life).
#define IDD_SKIN_TOLLVANE 23002
#define IDD_SKIN_LOGINOUT 23003
#define IDD_SKIN_CHANGEPW 23004
#define IDD_SKIN_FORMAT 23005
#define IDD_SKIN_SKIN 23006
#define IDD_SKIN_PREFERENCE 23007
#define IDD_SKIN_DEVICE_SEL 23008
// The log-in dialog's controls in a modal-frame template.
#define IDD_SKIN_MODALFRAME 23010
