/* What a module file exports: the descriptor and its table of servers. */
#ifndef VESTROW_HOST_MODULE_DESCRIPTOR_H
#define VESTROW_HOST_MODULE_DESCRIPTOR_H

#include <stddef.h>

#include "host/abi.h"
#include "host/global.h"

HOST_BEGIN_C

/* The word a descriptor must begin with. */
#define MODULE_SYNC_WORD 0x04121994u
/* Module system version of this interface. */
#define MODULE_SYSTEM_VERSION 2u
/* Machine type of the module's code. */
#define MODULE_MACHINE_TYPE 0x300u
/* Name of the exported descriptor record. */
#define MODULE_DESCRIPTOR_SYMBOL "_mod_descrip"

/* Server activation results. */
#define ACTIVATE_OK 0          /* the server is active */
#define ACTIVATE_BAD_VERSION 1 /* the host's interface version is not served */
#define ACTIVATE_BAD_GLOBAL 2  /* a host service the server needs is missing */

/* Activates one server: `local` is the class's own record, owned by the host:
 * for "ItemMotionHandler" the HandlerTable the module fills (valid for the
 * call; the host keeps the function pointers), for "ItemMotionInterface" the
 * instance whose panel opens (valid until the instance's destroy). `global`
 * is the host's, valid while the module is loaded. Returns one of the
 * ACTIVATE_ codes. */
typedef int32_t(HOST_CALL ActivateFunc)(int32_t version, GlobalFunc *global, void *local);

/* The descriptor, the server table and its texts are the module's, valid from
 * loading until unloading. */
typedef struct ServerEntry {
  const char *className;  /* zero-terminated; null ends the table */
  const char *serverName; /* zero-terminated */
  ActivateFunc *activate;
} ServerEntry;

typedef struct ModuleDescriptor {
  uint32_t syncWord;      /* MODULE_SYNC_WORD */
  uint32_t systemVersion; /* MODULE_SYSTEM_VERSION */
  uint32_t machineType;   /* MODULE_MACHINE_TYPE */
  /* Called once after loading, before any activation; a nonzero result means
   * the module is usable. */
  int32_t(HOST_CALL *startup)(void);
  /* Called once before unloading, after the last call into any instance. */
  void(HOST_CALL *shutdown)(void);
  /* First entry of the server table, owned by the module. */
  const ServerEntry *servers;
} ModuleDescriptor;

HOST_ASSERT_OFFSET(ServerEntry, className, 0);
HOST_ASSERT_OFFSET(ServerEntry, serverName, 4);
HOST_ASSERT_OFFSET(ServerEntry, activate, 8);
HOST_ASSERT_SIZE(ServerEntry, 12);
HOST_ASSERT_OFFSET(ModuleDescriptor, syncWord, 0);
HOST_ASSERT_OFFSET(ModuleDescriptor, systemVersion, 4);
HOST_ASSERT_OFFSET(ModuleDescriptor, machineType, 8);
HOST_ASSERT_OFFSET(ModuleDescriptor, startup, 12);
HOST_ASSERT_OFFSET(ModuleDescriptor, shutdown, 16);
HOST_ASSERT_OFFSET(ModuleDescriptor, servers, 20);
HOST_ASSERT_SIZE(ModuleDescriptor, 24);

HOST_END_C

#endif
