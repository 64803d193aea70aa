/*
 * Turns a module file into a started module with its server list, and undoes that in reverse
 * order. open() creates the LoadedModule first and fills it step by step, so a Fault thrown on the
 * way runs the destructor, which releases just what was reached. A non-null descriptor_ tells it
 * that shutdown may be called, a non-null library_ that there is something to unload. The
 * functions at the end find the running program's path and, from it, the module file in the same
 * folder.
 */
#include "hostsim/link/module_loader.h"

#include <cstdio>
#include <cstdlib>

#include "hostsim/diagnostics.h"
#include "hostsim/link/module_file_check.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#endif

namespace hostsim {

namespace {

// A server table longer than this is taken as unterminated.
constexpr size_t kMaxServers = 256;

#ifdef _WIN32
void *openLibrary(const std::string &path) {
  HMODULE handle = LoadLibraryA(path.c_str());
  if (!handle)
    throw Fault("cannot load " + path + " (error " + std::to_string(GetLastError()) + ")");
  return reinterpret_cast<void *>(handle);
}
void *findSymbol(void *library, const char *name) {
  return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
}
void closeLibrary(void *library) {
  FreeLibrary(static_cast<HMODULE>(library));
}
#else
void *openLibrary(const std::string &path) {
  // A path without a slash would be searched for on the library path.
  std::string where = path.find('/') == std::string::npos ? "./" + path : path;
  // RTLD_NOW resolves the library's function references here, so a missing symbol fails as a load
  // fault and not at a later call; RTLD_LOCAL keeps its names from libraries loaded afterwards.
  void *handle = dlopen(where.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char *why = dlerror();
    throw Fault("cannot load " + path + ": " + (why ? why : "unknown error"));
  }
  return handle;
}
void *findSymbol(void *library, const char *name) {
  return dlsym(library, name);
}
void closeLibrary(void *library) {
  dlclose(library);
}
#endif

}  // namespace

std::unique_ptr<LoadedModule> LoadedModule::open(const std::string &path) {
  std::unique_ptr<LoadedModule> module(new LoadedModule());
  module->path_ = path;
  checkModuleFile(path);
  module->library_ = openLibrary(path);
  auto fail = [&](const std::string &why) {
    // The library is closed, and the module not shut down, when the fault leaves.
    module->descriptor_ = nullptr;
    return Fault(why, path);
  };
  module->descriptor_ =
      static_cast<const ModuleDescriptor *>(findSymbol(module->library_, MODULE_DESCRIPTOR_SYMBOL));
  if (!module->descriptor_) throw fail("no " MODULE_DESCRIPTOR_SYMBOL " export; not a module");
  const ModuleDescriptor &d = *module->descriptor_;
  if (d.syncWord != MODULE_SYNC_WORD) {
    char text[160];
    std::snprintf(text, sizeof text, "bad sync word 0x%08x (expected 0x%08x)",
                  static_cast<unsigned>(d.syncWord), static_cast<unsigned>(MODULE_SYNC_WORD));
    throw fail(text);
  }
  if (!d.startup || !d.servers) throw fail("descriptor without startup function or server table");
  module->startupResult_ = d.startup();
  if (module->startupResult_ == 0) throw fail("module startup failed");
  for (size_t i = 0; d.servers[i].className; ++i) {
    // Reached only when the entry at index 256 still has a name, so 256 servers followed by the
    // terminator pass.
    if (i == kMaxServers) {
      // Started up: the module is shut down as it is closed.
      throw Fault("server table is not terminated", path);
    }
    const ServerEntry &entry = d.servers[i];
    // The names are copied, a null server name as an empty one; activate still points into the
    // library and is good only while this module lives.
    module->servers_.push_back(
        {entry.className, entry.serverName ? entry.serverName : "", entry.activate});
  }
  return module;
}

LoadedModule::~LoadedModule() {
  // Shutdown runs the library's own code, so it must come before the unload.
  if (descriptor_ && descriptor_->shutdown) descriptor_->shutdown();
  if (library_) closeLibrary(library_);
}

const ServerInfo *LoadedModule::find(const std::string &className,
                                     const std::string &serverName) const {
  for (const ServerInfo &server : servers_) {
    if (server.className == className && (serverName.empty() || server.serverName == serverName))
      return &server;
  }
  return nullptr;
}

std::string executablePath() {
  std::string self;
#ifdef _WIN32
  char buffer[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  self.assign(buffer, n);
#else
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  // readlink adds no terminator, so the length it returns bounds the text; on failure the path
  // stays empty.
  if (n > 0) self.assign(buffer, static_cast<size_t>(n));
#endif
  return self;
}

std::string moduleBesideExecutable() {
  if (const char *overridden = std::getenv("VESTROW_MODULE")) return overridden;
  std::string self = executablePath();
  // Either separator ends the folder: /opt/bin/tool gives /opt/bin. With none, as when the path is
  // empty, the current folder is used.
  size_t slash = self.find_last_of("/\\");
  std::string folder = slash == std::string::npos ? "." : self.substr(0, slash);
  return folder + "/vestrow.p";
}

}  // namespace hostsim
