// The themes of the draw styles.
#include "menuimpl.h"

void RegisterStandardMenuThemes() {}
