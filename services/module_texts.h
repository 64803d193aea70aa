/* The module's own texts: the description the handler returns, which is also
 * the settings panel's title, and the name both servers are registered under. */
#ifndef VESTROW_SERVICES_MODULE_TEXTS_H
#define VESTROW_SERVICES_MODULE_TEXTS_H

#define VESTROW_DESCRIPTION "Vestrow ver1.04c"
#define VESTROW_SERVER_NAME "ZR_Vestrow"

#endif
