/* Every host record, code and operation the module and the stand-in host share. */
#ifndef VESTROW_HOST_HOST_H
#define VESTROW_HOST_HOST_H

#include "host/abi.h"
#include "host/file_request.h"
#include "host/global.h"
#include "host/handler_table.h"
#include "host/item_info.h"
#include "host/load_save_state.h"
#include "host/messages.h"
#include "host/module_descriptor.h"
#include "host/motion_access.h"
#include "host/panel_services.h"
#include "host/scene_info.h"

#endif
