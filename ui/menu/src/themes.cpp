// The themes of the ten draw styles, registered at start-up.
#include "menu/menuwnd.h"
#include "menuimpl.h"

// Registration has to come before the selection at the end, because FindMenuTheme(2) looks for a
// theme that the loop has registered.
void RegisterStandardMenuThemes() {
    // In these rows the even styles have frame 1 and the odd ones 0; an even style and the odd one
    // after it share their measure and draw functions.
    struct Row {
        int style;
        bool flat;
        QvMeasureFn measure;
        QvDrawFn draw;
        DWORD frame;
    } rows[] = {
        {6, false, &CNewMenu::MeasureItemStyleB, &CNewMenu::DrawItemGradient, 1},
        {7, false, &CNewMenu::MeasureItemStyleB, &CNewMenu::DrawItemGradient, 0},
        {0, false, &CNewMenu::MeasureItemStyleA, &CNewMenu::DrawItemClassic, 1},
        {1, false, &CNewMenu::MeasureItemStyleA, &CNewMenu::DrawItemClassic, 0},
        {2, true, &CNewMenu::MeasureItemStyleC, &CNewMenu::DrawItemFlat, 1},
        {3, true, &CNewMenu::MeasureItemStyleC, &CNewMenu::DrawItemFlat, 0},
        {8, true, &CNewMenu::MeasureItemStyleC, &CNewMenu::DrawItemThemedFlat, 1},
        {9, true, &CNewMenu::MeasureItemStyleC, &CNewMenu::DrawItemThemedFlat, 0},
        {4, false, &CNewMenu::MeasureItemStyleA, &CNewMenu::DrawItemMenuBarFlat, 1},
        {5, false, &CNewMenu::MeasureItemStyleA, &CNewMenu::DrawItemMenuBarFlat, 0},
    };
    for (const Row& r : rows) {
        // flat picks the subclass with its own frame and background colours, here for styles 2, 3,
        // 8 and 9. The objects are handed to RegisterMenuTheme and not deleted here.
        CNewMenuTheme* theme = r.flat ? new CNewMenuTheme2(r.style, r.measure, r.draw, &CNewMenu::DrawMenuTitle, r.frame)
                                      : new CNewMenuTheme(r.style, r.measure, r.draw, &CNewMenu::DrawMenuTitle, r.frame);
        RegisterMenuTheme(theme);
    }
    // Style 2 directly: the Wine rule of SetMenuStyle does not apply here.
    SetCurrentMenuTheme(FindMenuTheme(2));
}
