// The module's only export: the descriptor the host reads to find its servers.
#include "host/host.h"
#include "module/handler.h"
#include "panel/activate_interface.h"
#include "services/module_texts.h"

#if defined(_WIN32)
#define MODULE_EXPORT __declspec(dllexport)
#else
// Keeps the symbol exported even when the build hides symbols by default.
#define MODULE_EXPORT __attribute__((visibility("default")))
#endif

namespace {

// The all-null row marks the end, since the descriptor passes the table without a count.
const ServerEntry serverTable[] = {
    {CLASS_ITEM_MOTION_HANDLER, VESTROW_SERVER_NAME, vestrow::activateHandler},
    {CLASS_ITEM_MOTION_INTERFACE, VESTROW_SERVER_NAME, vestrow::activateInterface},
    {nullptr, nullptr, nullptr},
};

}  // namespace

// A const at namespace scope would otherwise have internal linkage; extern "C" makes it external
// and leaves its name unmangled.
extern "C" MODULE_EXPORT const ModuleDescriptor _mod_descrip = {
    MODULE_SYNC_WORD,       MODULE_SYSTEM_VERSION,   MODULE_MACHINE_TYPE,
    vestrow::moduleStartup, vestrow::moduleShutdown, serverTable,
};
