/*
 * Holds one process-wide services pointer, null until set; callers keep its ownership.
 */
#include <skin/SkinAppServices.h>

namespace {
ISkinAppServices* g_pServices = nullptr;
}  // namespace

void SetSkinAppServices(ISkinAppServices* pServices) {
    g_pServices = pServices;
}

ISkinAppServices* GetSkinAppServices() {
    return g_pServices;
}
