#pragma once
// Resource ids of the skin tests.
#define IDD_SLIDERS 22100
#define IDC_FORMAT_SLIDER 257
#define IDC_ZONE_BAR 208
