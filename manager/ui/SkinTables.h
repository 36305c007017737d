#pragma once
// The manager's skinned dialogs: each dialog's control table, by section.
#include <skin/SkinControlTable.h>

#include "SkinIds.h"

// The table of a section (IDS_SECTION_TOLLVANE to IDS_SECTION_DEVICE_SEL);
// null for any other id (the popup has none).
const SkinDialogTable* FindManagerSkinTable(UINT nSectionId);
